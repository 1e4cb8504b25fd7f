#pragma once
// A borderless, transparent window floating above other windows on every desktop that never takes
// the focus, hosting one overlay content (the pill or the alert cards). Its first click acts at once.
// Built once, then shown and hidden, never destroyed while the shell lives. The window shows what the
// content paints and takes the pointer only on the content's surfaces, with or without a compositor:
// clicks elsewhere, on the shadows too, reach the window below.
#include "platform/ScreenInfo.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace kv {

class Compositor;
class OverlayContent;
class Screens;
class XcbInputShape;

class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPillLevel = 25;
    static constexpr int kAlertLevel = 26;

    // `compositor` decides on each fit whether the window may be translucent with shadows.
    OverlayPanel(OverlayContent* content, QSize initial, int level, const Compositor* compositor,
                 QWidget* parent = nullptr);

    // Where the overlays go: on the main display, else the first; none without displays.
    static std::optional<ScreenInfo> screen(const Screens* screens);
    // Frames (y-down) for content of `size`; none when the size is 1 pixel or less in either direction
    // or there is no display, which leaves the window where it is.
    // The pill: centred on the whole display, hanging from the top of its visible part, and moved
    // sideways as far as it takes to lie inside that part. (The alerts: alertStackFrame.)
    static std::optional<QRect> pillFrame(QSize size, const std::optional<ScreenInfo>& screen);

    OverlayContent* content() const { return content_; }
    int level() const { return level_; }
    // Whether the last fit found a compositor.
    bool translucent() const { return translucent_; }

    // The content's size after a layout pass.
    QSize fittingSize() const;
    // Takes `frame`, shapes the window to what the content paints and its input to the surfaces.
    void fit(const QRect& frame);
    // Shows the window without activating it and raises it.
    void orderFront();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reshape();

    OverlayContent* content_;
    int level_;
    const Compositor* compositor_;
    bool translucent_ = false;
    WId preparedWindow_ = 0; // the native window made ready for the window manager
    QPointer<XcbInputShape> inputShape_; // owned by the native window
};

} // namespace kv
