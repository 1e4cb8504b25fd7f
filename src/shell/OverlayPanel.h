#pragma once
// A borderless, transparent window floating above other windows on every desktop that never takes
// the focus, hosting one overlay content (the pill or the alert cards). Its first click acts at once.
// Built once, then shown and hidden, never destroyed while the shell lives. Only the content's
// surfaces take part of the window: clicks elsewhere reach the window below.
#include "platform/ScreenInfo.h"

#include <QWidget>

#include <optional>

namespace kv {

class Compositor;
class OverlayContent;
class Screens;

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
    // The pill: centred on the whole display, hanging from the top of its visible part.
    static std::optional<QRect> pillFrame(QSize size, const std::optional<ScreenInfo>& screen);
    // The alerts: at the top right of the visible part, reaching 12 pixels past its right edge so
    // that the cards, inside their 24-pixel margin, keep 12 pixels from it.
    static std::optional<QRect> alertFrame(QSize size, const std::optional<ScreenInfo>& screen);
    static constexpr int kAlertOverhang = 12;

    OverlayContent* content() const { return content_; }
    int level() const { return level_; }
    // Whether the last fit found a compositor.
    bool translucent() const { return translucent_; }

    // The content's size after a layout pass.
    QSize fittingSize() const;
    // Takes `frame`, shapes the window to the content's surfaces.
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
    bool placedOnAllDesktops_ = false;
};

} // namespace kv
