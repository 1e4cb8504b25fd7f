#pragma once
// Watches a panel's content for layout changes and reports its size through the viewport's
// `onContentSizeChange`.
#include <QObject>
#include <QPointer>
#include <QSizeF>

class QWidget;

namespace kv {

class PanelViewport;

// How successive reports of the content size combine: a new size replaces the current one only when
// both its sides exceed 1.
struct PanelContentSizeKey {
    static constexpr QSizeF defaultValue{0, 0};
    static QSizeF reduce(QSizeF current, QSizeF next);
};

class PanelSizeObserver : public QObject {
    Q_OBJECT
public:
    // Watches `content` and its parent (set before), which both receive the layout requests a size
    // change posts.
    PanelSizeObserver(QWidget* content, PanelViewport* viewport, QObject* parent = nullptr);

    // Reads the content's size now and reports it when it changed and is usable.
    void report();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> content_;
    QPointer<PanelViewport> viewport_;
    QSizeF size_ = PanelContentSizeKey::defaultValue;
};

} // namespace kv
