#pragma once
// The limits a glass panel's content must respect on its current screen, and whether the panel is
// shown. Published by the panel's controller; read by the content.
#include <QObject>
#include <QSizeF>

#include <functional>

namespace kv {

class PanelViewport : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal maxHeight READ maxHeight WRITE setMaxHeight NOTIFY maxHeightChanged)
    Q_PROPERTY(qreal maxWidth READ maxWidth WRITE setMaxWidth NOTIFY maxWidthChanged)
    Q_PROPERTY(qreal topInset READ topInset WRITE setTopInset NOTIFY topInsetChanged)
    Q_PROPERTY(bool isVisible READ isVisible WRITE setIsVisible NOTIFY isVisibleChanged)
public:
    using QObject::QObject;

    // The tallest the panel may be; content derives its scroll limits from it.
    qreal maxHeight() const { return maxHeight_; }
    // The widest the panel may be.
    qreal maxWidth() const { return maxWidth_; }
    // The height at the panel's top that lies behind the top bar; content keeps clear of it.
    qreal topInset() const { return topInset_; }
    // True while the panel is shown; animated content pauses otherwise.
    bool isVisible() const { return isVisible_; }

    // Each setter stores, then emits, also for an equal value.
    void setMaxHeight(qreal v);
    void setMaxWidth(qreal v);
    void setTopInset(qreal v);
    void setIsVisible(bool v);

    // Set by the controller: called with the content's measured size.
    std::function<void(QSizeF)> onContentSizeChange;

signals:
    void maxHeightChanged(qreal value);
    void maxWidthChanged(qreal value);
    void topInsetChanged(qreal value);
    void isVisibleChanged(bool value);

private:
    qreal maxHeight_ = 520;
    qreal maxWidth_ = 748;
    qreal topInset_ = 0;
    bool isVisible_ = false;
};

} // namespace kv
