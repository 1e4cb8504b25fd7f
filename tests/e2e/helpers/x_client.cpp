// A small X client for the end-to-end test, run on the test's own X server:
//   x_client grab FILE   saves the whole screen (the root window) to FILE as PNG
//   x_client window [X Y W H]   shows a plain window at (40, 400), 400 × 300 or where told, until
//                               terminated, printing "pressed X Y" (window coordinates) for each press
//   x_client fullscreen         the same plain window, full-screen (_NET_WM_STATE_FULLSCREEN)
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QMouseEvent>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class PlainWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), QColor(0x33, 0x66, 0x99));
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        std::printf("pressed %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "grab") == 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return 2;
        const QPixmap shot = screen->grabWindow(0);
        return !shot.isNull() && shot.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    }
    if ((argc == 2 || argc == 6) && std::strcmp(argv[1], "window") == 0) {
        PlainWindow window;
        window.setTitle(QStringLiteral("Another client"));
        if (argc == 6) window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        else window.setGeometry(40, 400, 400, 300);
        window.show();
        return app.exec();
    }
    if (argc == 2 && std::strcmp(argv[1], "fullscreen") == 0) {
        PlainWindow window;
        window.setTitle(QStringLiteral("Full screen"));
        window.showFullScreen();
        return app.exec();
    }
    std::fprintf(stderr, "usage: x_client grab FILE | window [X Y W H] | fullscreen\n");
    return 64;
}
