#pragma once
// The borderless window of a glass panel: a frameless tool window that stays on top, casts no shadow,
// shows on every desktop and takes keyboard focus when raised. Hidden and shown again, never deleted
// while its controller lives.
#include <QWidget>

namespace kv {

class GlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit GlassPanel(QWidget* parent = nullptr);

    // Whether the panel hangs from the top edge of the display, over the top bar.
    bool notchAttached() const { return notchAttached_; }
    void setNotchAttached(bool attached) { notchAttached_ = attached; }

    // Stacking level: 101 for pop-up panels; the shell raises the settings panel to 102. X11 has one
    // always-on-top layer for all of them, so there the panel raised last is the one on top.
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    static constexpr int kPopUpLevel = 101;

    // Orders the panel in front and makes it the window with keyboard focus.
    void orderFrontAndFocus();

signals:
    // Escape pressed while the panel has focus.
    void escapePressed();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool notchAttached_ = false;
    int level_ = kPopUpLevel;
    bool placedOnAllDesktops_ = false;
};

} // namespace kv
