#pragma once
// The part of a window that takes the pointer, set on the X server (the window's input shape),
// independently of the part it shows: a translucent window shows its shadows but lets clicks on them
// through. Asked through Qt's own X connection; does nothing off X11 or without the shape extension.
#include <QObject>
#include <QRegion>

class QWindow;

namespace kv {

// Keeps the input shape of one window (owned by it). The shape is set at once and again each time the
// window is exposed: a window manager that frames the window copies the shape to its frame only when
// told of a change after it took the window in, which happens once the window is mapped.
class XcbInputShape final : public QObject {
public:
    explicit XcbInputShape(QWindow* window);

    // The part of the window (window coordinates) that takes the pointer; empty takes none.
    void set(const QRegion& region);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply() const;

    QWindow* window_;
    QRegion region_;
    bool set_ = false;
};

} // namespace kv
