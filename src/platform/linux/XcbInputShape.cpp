/*
 * Turns a stored region into one X request that replaces a window's input shape. set() stores and
 * sends it; the event filter sends the stored copy again on expose and lets the event go on to the
 * window.
 */
#include "platform/linux/XcbInputShape.h"

#include "platform/linux/QtXcbConnection.h"

#include <QEvent>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace kv {

XcbInputShape::XcbInputShape(QWindow* window) : QObject(window), window_(window) { window_->installEventFilter(this); }

void XcbInputShape::set(const QRegion& region) {
    region_ = region;
    set_ = true;
    apply();
}

bool XcbInputShape::eventFilter(QObject* watched, QEvent* event) {
    // set_ is tested rather than an empty region, since an empty one is a real request, to take no
    // pointer at all, and must be sent again too.
    if (watched == window_ && event->type() == QEvent::Expose && set_ && window_->isExposed()) apply();
    return QObject::eventFilter(watched, event);
}

void XcbInputShape::apply() const {
    xcb_connection_t* c = qtXcbConnection();
    if (!c || window_->winId() == 0) return;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present) return;
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : region_)
        rects.push_back({std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height())});
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window_->winId()),
                         0, 0, std::uint32_t(rects.size()), rects.data());
    xcb_flush(c);
}

} // namespace kv
