#pragma once
// Owns one glass panel: hosts a content widget, sizes the panel to the content's preferred size, places
// it where the shell's placement rule says, keeps it inside the screen, publishes the limits the content
// must respect through a PanelViewport, shows and hides it, and slides it down from the top edge.
//
// View tree, from the back: the panel › clipView (clips to the panel) › container (moved and faded by
// the slide) › surface (the glass, never covering the lowest 74 pixels: the dock band) and, above it,
// the hosted content covering the whole container.
#include "kit/GlassPanel.h"
#include "kit/GlassTint.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace kv {

class Clock;
class Compositor;
class GlassSurface;
class PanelSizeObserver;
class PanelViewport;
class Screens;
class XcbInputShape;

// The machine facilities a controller uses; any left empty is the real one.
struct GlassPanelPorts {
    Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    const Screens* screens = nullptr;
    const Compositor* compositor = nullptr;
};

class GlassPanelController : public QObject {
    Q_OBJECT
public:
    // Given a content size, where the panel's top-left corner goes (y-down screen coordinates, y = the
    // panel's top edge), or none to leave the panel where it is.
    using Placement = std::function<std::optional<QPointF>(QSizeF)>;

    static constexpr qreal kBandHeight = 74;       // the dock band below the glass
    static constexpr qreal kCornerRadius = 24;     // every panel of the system
    static constexpr double kSlideDuration = 0.22; // seconds
    static constexpr double kSlideInterval = 1.0 / 60;
    static constexpr QSizeF kFallbackSize{300, 400};
    static constexpr QSizeF kMeasureBound{2000, 5000};

    // Takes `rootView` into the panel. Every panel of the system is notch-attached with radius 24.
    explicit GlassPanelController(QWidget* rootView, GlassPanelPorts ports = {}, qreal cornerRadius = kCornerRadius,
                                  bool notchAttached = true, QObject* parent = nullptr);
    ~GlassPanelController() override;

    GlassPanel* panel() const { return panel_; }
    QWidget* clipView() const { return clipView_; }
    QWidget* container() const { return container_; }
    GlassSurface* surface() const { return surface_; }
    QWidget* hosting() const { return hosting_; }
    PanelViewport* viewport() const { return viewport_; }

    bool notchAttached() const { return notchAttached_; }
    qreal cornerRadius() const { return cornerRadius_; }
    double frost() const { return frost_; }
    QSizeF lastMaskSize() const { return lastMaskSize_; }
    QSizeF lastMeasured() const { return lastMeasured_; }
    QRectF targetFrame() const { return targetFrame_; }
    bool isShown() const { return isShown_; }
    bool isSliding() const { return slideTimer_.isActive(); }
    // The container's opacity as last laid out (the slide fades it in).
    qreal containerOpacity() const { return containerOpacity_; }
    // Whether the last show() found no compositor: the glass is painted opaque and the window shaped.
    bool isOpaque() const { return opaque_; }
    // The silhouette image the glass is shaped by, made when the glass size changes by more than half a pixel.
    const QImage& maskImage() const { return maskImage_; }

    // Set by the shell once after construction.
    Placement placement;

    // Shows the panel, sliding it down unless it was already shown or Reduce Motion is on; while shown,
    // re-places and re-focuses it.
    void show();
    // Hides the panel; does nothing when hidden.
    void close();
    // Clamps to 0...100 and re-applies the glass.
    void setFrost(double frost);
    // Re-places the panel; an explicit content size replaces measuring.
    void updateFrame(bool startingSlide, std::optional<QSizeF> explicitContentSize = std::nullopt);
    // The content's preferred size, falling back step by step to 300 × 400.
    QSizeF measuredSize() const;

    // Lays every view out for a panel size and slide progress (0 = hidden above the top edge, 1 = in place).
    void layoutContent(QSizeF size, qreal progress);
    // Applies `frost` to the glass colours.
    void applyGlass();
    // Starts the slide-in.
    void startSlide();

    QPainterPath notchPath(const QRectF& rect, bool closed) const;
    std::optional<QImage> notchMaskImage(QSizeF size) const;

    // The eased slide progress `elapsed` seconds into the slide.
    static qreal slideProgress(double elapsed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void slideTick();
    void queueRemeasure();
    void remeasure();
    void sizeReported(QSizeF size);
    void shapeWindow(qreal offset);

    GlassPanelPorts ports_;
    std::unique_ptr<Screens> ownScreens_;
    std::unique_ptr<Compositor> ownCompositor_;

    QPointer<GlassPanel> panel_;
    QWidget* clipView_ = nullptr;
    QWidget* container_ = nullptr;
    GlassSurface* surface_ = nullptr;
    QWidget* hosting_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    PanelSizeObserver* sizeObserver_ = nullptr;
    PanelViewport* viewport_ = nullptr;

    bool notchAttached_;
    qreal cornerRadius_;
    double frost_ = 70;
    QSizeF lastMaskSize_{0, 0};
    QImage maskImage_;
    bool sizeObservation_ = false;
    QSizeF lastMeasured_{0, 0};
    QRectF targetFrame_;
    ScopedTimer slideTimer_;
    Uptime slideStart_{0};
    bool isShown_ = false;
    bool opaque_ = false;
    qreal containerOpacity_ = 1;
    QRegion shape_;
    QPointer<XcbInputShape> inputShape_; // owned by the panel's native window
};

} // namespace kv
