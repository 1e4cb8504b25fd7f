#include "kit/GlassPanelController.h"

#include "kit/GlassPanel.h"
#include "kit/FocusRing.h"
#include "kit/GlassSurface.h"
#include "kit/Motion.h"
#include "kit/NotchShape.h"
#include "kit/PanelSizeObserver.h"
#include "kit/PanelViewport.h"
#include "platform/Clock.h"
#include "platform/Compositor.h"
#include "platform/ScreenInfo.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/XcbCompositor.h"
#include "platform/linux/XcbInputShape.h"

#include <QBitmap>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// Whole pixels for a frame: the origin rounded, the size rounded up.
QRect pixelRect(const QRectF& r) {
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::ceil(r.width() - 1e-9)),
                 int(std::ceil(r.height() - 1e-9)));
}

bool usable(QSizeF s) {
    return std::isfinite(s.width()) && std::isfinite(s.height()) && s.width() > 1 && s.height() > 1;
}

bool differs(QSizeF a, QSizeF b) {
    return std::abs(a.width() - b.width()) > 0.5 || std::abs(a.height() - b.height()) > 0.5;
}

// The pixels a widget paints in `area`, as a region in its own coordinates.
QRegion paintedRegion(QWidget* widget, const QRect& area) {
    if (area.isEmpty()) return {};
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(area), QWidget::DrawChildren);
    QRegion region(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)));
    return region.translated(area.topLeft());
}

} // namespace

GlassPanelController::GlassPanelController(QWidget* rootView, GlassPanelPorts ports, qreal cornerRadius,
                                           bool notchAttached, QObject* parent)
    : QObject(parent), ports_(ports), notchAttached_(notchAttached), cornerRadius_(cornerRadius) {
    if (!ports_.clock) ports_.clock = &Clock::system();
    if (!ports_.scheduler) ports_.scheduler = &Scheduler::main();
    if (!ports_.screens) {
        ownScreens_ = std::make_unique<QtScreens>();
        ports_.screens = ownScreens_.get();
    }
    if (!ports_.compositor) {
        ownCompositor_ = std::make_unique<XcbCompositor>();
        ports_.compositor = ownCompositor_.get();
    }
    slideTimer_.setScheduler(ports_.scheduler);

    viewport_ = new PanelViewport(this);
    panel_ = new GlassPanel;
    panel_->setNotchAttached(notchAttached_);
    panel_->resize(int(kFallbackSize.width()), int(kFallbackSize.height()));

    clipView_ = new QWidget(panel_);
    container_ = new QWidget(clipView_);
    surface_ = new GlassSurface(cornerRadius_, container_);
    hosting_ = rootView ? rootView : new QWidget;
    hosting_->setParent(container_);
    hosting_->show(); // reparenting hides a widget; it shows with the panel
    hosting_->raise();
    fade_ = new QGraphicsOpacityEffect(container_);
    fade_->setEnabled(false);
    container_->setGraphicsEffect(fade_);

    QPointer<GlassPanelController> self(this);
    viewport_->onContentSizeChange = [self](QSizeF size) {
        if (self) self->sizeReported(size);
    };
    sizeObserver_ = new PanelSizeObserver(hosting_, viewport_, this);

    if (const std::optional<PanelLimits> limits = firstLimits(*ports_.screens)) {
        viewport_->setMaxHeight(limits->maxHeight);
        viewport_->setMaxWidth(limits->maxWidth);
        viewport_->setTopInset(limits->topInset);
    }
    clipView_->setGeometry(0, 0, int(kFallbackSize.width()), int(kFallbackSize.height()));
    layoutContent(kFallbackSize, 1);
    applyGlass();
}

GlassPanelController::~GlassPanelController() {
    slideTimer_.cancel();
    if (hosting_) {
        hosting_->removeEventFilter(this);
        container_->removeEventFilter(this);
    }
    viewport_->onContentSizeChange = nullptr;
    delete panel_.data();
}

void GlassPanelController::show() {
    const bool slide = !isShown_ && !reduceMotion();
    isShown_ = true;
    viewport_->setIsVisible(true);
    opaque_ = !ports_.compositor->isRunning();
    surface_->setOpaque(opaque_);
    updateFrame(slide);
    // Opened by the pointer, the panel shows no ring, also on a control the keyboard reached before
    // and the focus comes back to.
    if (FocusRing::pointerLastUsed()) FocusRing::forgetKeyboardFocus(panel_);
    panel_->orderFrontAndFocus();
    if (slide) startSlide();
    if (!sizeObservation_) {
        sizeObservation_ = true;
        hosting_->installEventFilter(this);
        container_->installEventFilter(this);
    }
}

void GlassPanelController::close() {
    if (!isShown_) return;
    isShown_ = false;
    viewport_->setIsVisible(false);
    slideTimer_.cancel();
    if (sizeObservation_) {
        sizeObservation_ = false;
        hosting_->removeEventFilter(this);
        container_->removeEventFilter(this);
    }
    panel_->hide();
}

void GlassPanelController::setFrost(double frost) {
    frost_ = GlassTint::clampFrost(frost);
    applyGlass();
}

void GlassPanelController::updateFrame(bool startingSlide, std::optional<QSizeF> explicitContentSize) {
    if (!placement) return;
    const std::optional<QPointF> probe = placement(QSizeF(2, 2));
    if (!probe) return;
    const std::optional<ScreenInfo> screen = screenFor(ports_.screens->all(), ports_.screens->main(), *probe);

    bool limitsChanged = false;
    if (screen) {
        const PanelLimits limits = limitsBelow(*screen, probe->y());
        if (limits.maxHeight != viewport_->maxHeight()) {
            viewport_->setMaxHeight(limits.maxHeight);
            limitsChanged = true;
        }
        if (limits.maxWidth != viewport_->maxWidth()) {
            viewport_->setMaxWidth(limits.maxWidth);
            limitsChanged = true;
        }
        if (limits.topInset != viewport_->topInset()) {
            viewport_->setTopInset(limits.topInset);
            limitsChanged = true;
        }
    }

    const QSizeF content = explicitContentSize ? *explicitContentSize : measuredSize();
    lastMeasured_ = content;
    const std::optional<QPointF> point = placement(content);
    if (!point) return;
    targetFrame_ = screen ? clampToVisible(*screen, *point, content) : QRectF(*point, content);
    panel_->setGeometry(pixelRect(targetFrame_));

    if (startingSlide) {
        layoutContent(targetFrame_.size(), 0);
        panel_->update();
    } else if (!isSliding()) {
        layoutContent(targetFrame_.size(), 1);
        panel_->update();
    }
    if (limitsChanged) queueRemeasure();
}

QSizeF GlassPanelController::measuredSize() const {
    if (QLayout* layout = hosting_->layout()) layout->activate();
    QSizeF hint = hosting_->sizeHint();
    if (hosting_->hasHeightForWidth() && hint.width() > 0)
        hint.setHeight(hosting_->heightForWidth(int(std::min(hint.width(), kMeasureBound.width()))));
    for (const QSizeF candidate : {hint, QSizeF(hosting_->minimumSizeHint()), QSizeF(hosting_->size())})
        if (usable(candidate)) return candidate.boundedTo(kMeasureBound);
    return kFallbackSize;
}

void GlassPanelController::layoutContent(QSizeF size, qreal progress) {
    const int w = int(std::ceil(size.width() - 1e-9));
    const int h = int(std::ceil(size.height() - 1e-9));
    const int offset = int(std::lround(-(1 - progress) * h));
    clipView_->setGeometry(0, 0, w, h);
    container_->setGeometry(0, offset, w, h);
    containerOpacity_ = std::clamp(3.2 * progress, 0.0, 1.0);
    fade_->setOpacity(containerOpacity_);
    fade_->setEnabled(containerOpacity_ < 1);

    const QSizeF glass(w, std::max(0, h - int(kBandHeight)));
    surface_->setGeometry(0, 0, int(glass.width()), int(glass.height()));
    if (differs(glass, lastMaskSize_)) {
        lastMaskSize_ = glass;
        maskImage_ = notchMaskImage(glass).value_or(QImage());
        shape_ = QRegion();
    }
    hosting_->setGeometry(0, 0, w, h);
    shapeWindow(offset);
}

void GlassPanelController::shapeWindow(qreal offset) {
    // The window takes the pointer only on the glass silhouette and on whatever the content paints in
    // the band below it; the content's band is read again whenever the panel stands in place. Without
    // a compositor the window is also cut to that shape; with one it shows its translucent edges and
    // shadows, which let clicks through.
    if (shape_.isEmpty() || offset == 0) {
        QRegion shape;
        if (!maskImage_.isNull()) shape = QRegion(QBitmap::fromImage(maskImage_.createAlphaMask(Qt::ThresholdAlphaDither)));
        const int h = hosting_->height();
        const int band = std::min(h, int(kBandHeight));
        shape += paintedRegion(hosting_, QRect(0, h - band, hosting_->width(), band));
        shape_ = shape;
    }
    const QRegion moved = shape_.translated(0, int(offset)) & QRegion(0, 0, clipView_->width(), clipView_->height());
    // Set whether or not it shows the same: a shape left from a lap the other way would cut the input.
    if (!inputShape_) {
        (void)panel_->winId();
        inputShape_ = new XcbInputShape(panel_->windowHandle());
    }
    inputShape_->set(moved);
    if (!opaque_) {
        if (!panel_->mask().isEmpty()) panel_->clearMask();
        return;
    }
    // An empty mask would show the whole window: keep one transparent pixel's worth instead.
    panel_->setMask(moved.isEmpty() ? QRegion(0, 0, 1, 1) : moved);
}

void GlassPanelController::applyGlass() { surface_->setTint(GlassTint::forFrost(frost_)); }

qreal GlassPanelController::slideProgress(double elapsed) {
    const double t = std::clamp(elapsed / kSlideDuration, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

void GlassPanelController::startSlide() {
    if (targetFrame_.isEmpty()) {
        // Never placed: sliding would lay the content out at no size. Show it where it is.
        layoutContent(panel_->size(), 1);
        return;
    }
    slideStart_ = ports_.clock->uptime();
    slideTimer_.reset(ports_.scheduler->every(seconds(kSlideInterval), [this] { slideTick(); }, this));
}

void GlassPanelController::slideTick() {
    Q_ASSERT(QThread::currentThread() == thread());
    const double elapsed = std::chrono::duration<double>(ports_.clock->uptime() - slideStart_).count();
    const bool done = elapsed >= kSlideDuration;
    layoutContent(targetFrame_.size(), done ? 1.0 : slideProgress(elapsed));
    panel_->repaint();
    if (done) {
        slideTimer_.cancel();
        if (isShown_) queueRemeasure();
    }
}

void GlassPanelController::queueRemeasure() {
    QMetaObject::invokeMethod(this, [this] { remeasure(); }, Qt::QueuedConnection);
}

void GlassPanelController::remeasure() {
    if (!isShown_) return;
    if (differs(measuredSize(), lastMeasured_)) updateFrame(false);
}

void GlassPanelController::sizeReported(QSizeF size) {
    const QSizeF rounded(std::ceil(size.width()), std::ceil(size.height()));
    QMetaObject::invokeMethod(
        this,
        [this, rounded] {
            if (isShown_ && differs(rounded, lastMeasured_)) updateFrame(false, rounded);
        },
        Qt::QueuedConnection);
}

bool GlassPanelController::eventFilter(QObject* watched, QEvent* event) {
    // The content is about to lay itself out anew. The window is re-measured first, in the same turn,
    // so that no frame shows the new content squeezed into the old window (a dock cut off at the
    // bottom while the panel grows).
    if (sizeObservation_ && event->type() == QEvent::LayoutRequest && (watched == hosting_ || watched == container_))
        remeasure();
    return QObject::eventFilter(watched, event);
}

QPainterPath GlassPanelController::notchPath(const QRectF& rect, bool closed) const {
    return kv::notchPath(rect, cornerRadius_, closed);
}

std::optional<QImage> GlassPanelController::notchMaskImage(QSizeF size) const {
    return kv::notchMaskImage(size, cornerRadius_);
}

} // namespace kv
