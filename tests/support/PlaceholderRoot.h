#pragma once
// A stand-in for a view in tests of the shell and its windows: the window colour with the view's
// name in the middle.
#include <QWidget>

namespace kv {

class PlaceholderRoot final : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderRoot(QString name, QWidget* parent = nullptr);

    QString name() const { return name_; }
    QSize sizeHint() const override { return kSize; }

    static constexpr QSize kSize{360, 240};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
};

} // namespace kv
