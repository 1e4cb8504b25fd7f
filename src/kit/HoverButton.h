#pragma once
// A push button that paints itself from a ZfButtonLabel and knows whether the pointer is over it.
// The whole rectangle takes clicks. Each look derives from it and says how it sizes and fills.
#include "kit/ZfButtonLabel.h"

#include <QAbstractButton>

namespace kv {

class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverButton(ZfButtonLabel label, QWidget* parent = nullptr);

    const ZfButtonLabel& label() const { return label_; }
    bool hovered() const { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Takes the hover look exactly when the pointer, at `global`, is over the shown button. Qt tells a
    // widget about the pointer when it is shown under it, not when it moves away: a button built in
    // one place and then moved asks again.
    void recheckHover(QPoint global);

protected:
    // The button around a label of `content` size.
    virtual QSizeF sizeFor(QSizeF content) const = 0;
    virtual void paintButton(QPainter& painter, const QRectF& bounds) const = 0;
    // Whether entering now takes the hover look.
    virtual bool takesHover() const { return true; }
    // The corner radius of the button's shape, which the keyboard focus ring follows (a capsule unless
    // a look says otherwise).
    virtual qreal ringRadius() const { return height() / 2.0; }

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ZfButtonLabel label_;
    bool hovered_ = false;
};

} // namespace kv
