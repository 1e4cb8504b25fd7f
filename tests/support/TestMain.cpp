// Entry point of every test program: an offscreen application object, then GoogleTest.
#include <QApplication>
#include <gmock/gmock.h>

#include <sys/stat.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::umask(077);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
