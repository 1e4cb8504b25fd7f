// Kestravine: a menu-bar privacy monitor.
#include <QApplication>
#include <QTimer>

#include <sys/stat.h>

int main(int argc, char** argv) {
    ::umask(077);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestravine"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The menu-bar shell is not built yet: start and leave cleanly.
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
