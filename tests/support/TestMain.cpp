// Entry point of every test program: an offscreen application object, then GoogleTest.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The build tree's mark, which every process a test starts inherits: once all tests have run, a
    // last check (scripts/check-leftovers) looks for processes that still carry it.
    qputenv("KESTRAVINE_TEST_TREE", QFile::encodeName(QFileInfo(QStringLiteral(KV_BUILD_DIR)).canonicalFilePath()));
    ::umask(077);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; CI has no login session to provide one.
        const QString runtime = QDir::tempPath() + QStringLiteral("/kv-runtime-") + QString::number(::getuid());
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    QApplication app(argc, argv);
    // Carets do not blink: what a shot of a window shows must not depend on when it was taken.
    QApplication::setCursorFlashTime(0);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
