#pragma once
// The header of a section that opens and closes: a painted triangle (pointing right when closed, down
// when open) and a label. A click anywhere on it, or Space or Return, flips the bound state.
#include "core/Binding.h"

#include <QAbstractButton>

namespace kv {

class DisclosureHeader : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kTriangle = 8;  // the triangle's box
    static constexpr qreal kSpacing = 6;   // between the triangle and the label

    DisclosureHeader(QString title, Binding<bool> expanded, QWidget* parent = nullptr);

    bool isExpanded() const;

    QSize sizeHint() const override;

public slots:
    // Re-reads the bound state.
    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Binding<bool> expanded_;
};

} // namespace kv
