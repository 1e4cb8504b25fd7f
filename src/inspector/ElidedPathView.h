#pragma once
// A path on one line, shortened in the middle when it does not fit, with the whole path as tooltip.
#include <QString>
#include <QWidget>

namespace kv {

class ElidedPathView final : public QWidget {
    Q_OBJECT
public:
    explicit ElidedPathView(QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return path_; }
    // The text as drawn at the current width.
    QString shown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;
};

} // namespace kv
