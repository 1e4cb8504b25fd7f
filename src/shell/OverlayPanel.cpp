#include "shell/OverlayPanel.h"

#include "platform/Compositor.h"
#include "platform/linux/XcbCompositor.h"
#include "platform/linux/XcbInputShape.h"
#include "shell/OverlayContent.h"

#include <QLayout>

#include <algorithm>
#include <cstdint>

namespace kv {

OverlayPanel::OverlayPanel(OverlayContent* content, QSize initial, int level, const Compositor* compositor,
                           QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint |
                          Qt::NoDropShadowWindowHint),
      content_(content), level_(level), compositor_(compositor) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    content_->setParent(this);
    content_->move(0, 0);
    resize(initial);
    connect(content_, &OverlayContent::outlineChanged, this, [this] { reshape(); });
}

std::optional<ScreenInfo> OverlayPanel::screen(const Screens* screens) {
    if (!screens) return std::nullopt;
    if (auto main = screens->main()) return main;
    const std::vector<ScreenInfo> all = screens->all();
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<QRect> OverlayPanel::pillFrame(QSize size, const std::optional<ScreenInfo>& screen) {
    if (size.width() <= 1 || size.height() <= 1 || !screen) return std::nullopt;
    const QRectF& v = screen->visibleFrame;
    const qreal centred = screen->frame.center().x() - size.width() / 2.0;
    const qreal x = std::max(v.left(), std::min(centred, v.right() - size.width()));
    return QRectF(QPointF(x, v.top()), QSizeF(size)).toRect();
}

QSize OverlayPanel::fittingSize() const {
    if (QLayout* l = content_->layout()) l->activate();
    return content_->sizeHint();
}

void OverlayPanel::fit(const QRect& frame) {
    translucent_ = compositor_ && compositor_->isRunning();
    content_->setShadows(translucent_);
    setGeometry(frame);
    reshape();
    update();
}

void OverlayPanel::reshape() {
    const QRegion outline = content_->outline();
    if (outline.isEmpty()) clearMask();
    else setMask(outline);
    // The mask is what the window shows; under a compositor that includes the shadows, which must
    // not take clicks. Without one the two are the same.
    if (!inputShape_) {
        (void)winId();
        inputShape_ = new XcbInputShape(windowHandle());
    }
    inputShape_->set(content_->inputRegion());
}

void OverlayPanel::orderFront() {
    if (!isVisible()) show();
    raise();
}

void OverlayPanel::showEvent(QShowEvent* event) {
    // Before the window manager first sees the window: on every desktop, and never offered the focus
    // (Qt lists WM_TAKE_FOCUS for every window, also one that takes no input). Again for a native
    // window made afresh.
    if (preparedWindow_ != winId()) {
        preparedWindow_ = winId();
        showOnAllDesktops(std::uintptr_t(preparedWindow_));
        declineFocusOffers(std::uintptr_t(preparedWindow_));
    }
    QWidget::showEvent(event);
}

} // namespace kv
