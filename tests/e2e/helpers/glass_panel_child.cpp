// Shows one glass panel on the X display it is given and reports what the X server sees, one
// "key=value" line each: the compositor probe before and after this program claims the compositing
// selection, the panel's frame as placed and as the server has it, and how many rectangles its shape has.
#include "kit/GlassPanel.h"
#include "kit/GlassPanelController.h"
#include "kit/Motion.h"
#include "platform/linux/XcbCompositor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The native interface is null on any platform but X11, so main checks the platform name before
// anything here calls this.
xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

class Content : public QWidget {
public:
    QSize sizeHint() const override { return {320, 260}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // At the hinted height of 260 the bar covers y 210 to 247, leaving 12 pixels clear below
        // it.
        QPainter(this).fillRect(QRect(110, height() - 50, 100, 38), Qt::white); // a dock in the band
    }
};

void printFrame(const char* key, QRect r) { std::printf("%s=%d,%d,%d,%d\n", key, r.x(), r.y(), r.width(), r.height()); }

QRect serverFrame(xcb_window_t window) {
    xcb_connection_t* c = connection();
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The geometry reply gives x and y relative to the parent, which may be a window manager's
    // frame, so the window's own (0,0) is translated to root coordinates instead.
    auto* origin = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    QRect r;
    // If either request fails the rectangle stays empty and prints as 0,0,0,0.
    if (geometry && origin) r = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return r;
}

int shapeRectangles(xcb_window_t window) {
    xcb_connection_t* c = connection();
    auto* reply = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr);
    // -1 marks a failed request, since 0 is a valid count for an empty shape; a window with no
    // shape set counts as 1.
    const int n = reply ? xcb_shape_get_rectangles_rectangles_length(reply) : -1;
    std::free(reply);
    return n;
}

void claimCompositorSelection() {
    xcb_connection_t* c = connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A selection needs a window as its owner. This one is never mapped, and it is not destroyed
    // here because the server would then drop the claim.
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // The trailing 0 is the screen number, matching the first screen taken above.
    const char* name = "_NET_WM_CM_S0";
    // The 0 for only-if-exists makes the server create the atom when no compositor has named it
    // yet.
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (atom) xcb_set_selection_owner(c, owner, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    // Setting the owner has no reply to wait for, so the request could otherwise stay in the
    // client's buffer.
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("error=not on X11\n");
        return 2;
    }
    kv::setReduceMotion(true); // placed at once: the frame is final when shown
    const kv::XcbCompositor compositor;
    std::printf("compositor.before=%d\n", int(compositor.isRunning()));

    kv::GlassPanelController controller(new Content);
    // The size is ignored, so the requested position is the same whatever the panel measures.
    controller.placement = [](QSizeF) { return std::optional<QPointF>(QPointF(60, 0)); };
    controller.show();
    if (!QTest::qWaitForWindowExposed(controller.panel())) {
        std::printf("error=panel never shown\n");
        return 3;
    }
    QCoreApplication::processEvents();
    const auto window = xcb_window_t(controller.panel()->winId());
    printFrame("target", controller.targetFrame().toRect());
    printFrame("server", serverFrame(window));
    std::printf("opaque=%d\n", int(controller.isOpaque()));
    std::printf("shape.rectangles=%d\n", shapeRectangles(window));

    // Claimed only after the frame, opacity and shape are printed, so those describe the panel
    // before the claim. The same probe object is then asked again, with no event processing in
    // between.
    claimCompositorSelection();
    std::printf("compositor.after=%d\n", int(compositor.isRunning()));
    std::fflush(stdout);
    return 0;
}
