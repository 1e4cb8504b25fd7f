// A glass panel on a real X server: Xvfb started by the test, a child program that shows a panel on it
// and reports what the server sees.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

class XvfbServer {
public:
    ~XvfbServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    // Starts a server on the first free display from :90; false when Xvfb is missing or never comes up.
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return false;
        for (int n = 90; n < 120; ++n) {
            if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)) || QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            display_ = QString(":%1").arg(n);
            process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process_.start(xvfb, {display_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
            if (!process_.waitForStarted(5000)) return false;
            // Ready once it listens on its socket.
            const QString socket = QString("/tmp/.X11-unix/X%1").arg(n);
            const bool up = QTest::qWaitFor(
                [&] { return QFile::exists(socket) || process_.state() == QProcess::NotRunning; }, 10000);
            if (up && process_.state() == QProcess::Running) return true;
        }
        return false;
    }
    const QString& display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

std::map<QString, QString> runChild(const QString& display) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString(KV_BUILD_DIR) + "/helpers/glass_panel_child", {});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    std::map<QString, QString> values;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        values[line.section('=', 0, 0)] = line.section('=', 1);
    return values;
}

TEST(GlassPanelEndToEnd, PlacedAndShapedOnAnXServerThatHasNoCompositor) {
    XvfbServer server;
    if (!server.start()) GTEST_SKIP() << "Xvfb could not start here";
    const std::map<QString, QString> r = runChild(server.display());
    ASSERT_FALSE(r.count("error")) << r.at("error").toStdString();
    EXPECT_EQ(r.at("compositor.before"), "0");
    // 320 × 260 at (60, 0) on a 1280 × 800 screen with no top bar: placed as asked.
    EXPECT_EQ(r.at("target"), "60,0,320,260");
    EXPECT_EQ(r.at("server"), r.at("target"));
    EXPECT_EQ(r.at("opaque"), "1");
    EXPECT_GT(r.at("shape.rectangles").toInt(), 1); // cut to the silhouette, not one plain rectangle
    EXPECT_EQ(r.at("compositor.after"), "1");
}

} // namespace
} // namespace kv
