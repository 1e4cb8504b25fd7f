#pragma once
// A settings pill whose whole label is one symbol at a size of its own (the pills with a title draw
// their symbol at the title's size). Its name for assistive technology and its tooltip are the
// caller's.
#include "settings/SettingsPillButton.h"

namespace kv {

class SymbolPillButton : public SettingsPillButton {
    Q_OBJECT
public:
    SymbolPillButton(QString symbol, qreal pointSize, QFont::Weight weight, SettingsPillButtonStyle style,
                     QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintButton(QPainter& painter, const QRectF& bounds) const override;

private:
    QString symbol_;
    qreal pointSize_;
    QFont::Weight weight_;
};

} // namespace kv
