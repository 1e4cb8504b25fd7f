/*
 * Checks how AppInfo turns an application identifier into a display name, a desktop entry URL and
 * an icon image. The tests write desktop entries and PNG files below a temporary data home and two
 * system data folders, which AppInfo finds through XDG_DATA_HOME and XDG_DATA_DIRS. AppInfo's
 * caches and process table are shared by the whole program, so the fixture resets both around each
 * test. A name is cached from its first lookup, even a fallback, so an entry must be on disk
 * before its identifier is first asked for.
 */
#include "FakeProcessTable.h"
#include "core/AppInfo.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Application folders of our own: a data home and two system data folders.
class AppInfoTest : public ::testing::Test {
protected:
    AppInfoTest()
        : home_("XDG_DATA_HOME", dir.file("home").toUtf8()),
          dirs_("XDG_DATA_DIRS", (dir.file("sysA") + ":relative/ignored:" + dir.file("sysB")).toUtf8()) {
        AppInfo::clearCaches();
        AppInfo::setProcessTable(&processes);
    }
    // Runs before the members are destroyed, so AppInfo lets go of the fake process table while it
    // still exists and no cached answer from this folder reaches the next test.
    ~AppInfoTest() override {
        AppInfo::setProcessTable(nullptr);
        AppInfo::clearCaches();
    }

    // section('/', 0, -2) keeps all but the last part of the path, so for "a/b.desktop" the folder
    // "a" is made first. The file is closed on return, so its text is on disk before AppInfo is
    // asked anything.
    QString write(const QString& relative, const QByteArray& text) {
        const QString path = dir.file(relative);
        QDir().mkpath(path.section('/', 0, -2));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QString app(const QString& folder, const QString& file, const QByteArray& extra) {
        return write(folder + "/applications/" + file, "[Desktop Entry]\nType=Application\nExec=x\n" + extra + "\n");
    }
    // One flat colour per file lets a single pixel tell which file was picked. The folder name and
    // the side are given separately, so the caller has to keep them in step, as with "48x48" and
    // 48.
    QString icon(const QString& folder, const QString& sizeDir, const QString& name, QColor colour, int side) {
        QImage img(side, side, QImage::Format_ARGB32);
        img.fill(colour);
        const QString path = dir.file(folder + "/icons/hicolor/" + sizeDir + "/apps/" + name + ".png");
        QDir().mkpath(path.section('/', 0, -2));
        EXPECT_TRUE(img.save(path));
        return path;
    }

    // Must stay declared before home_ and dirs_: members are built in this order, and both
    // environment values take their paths from dir.
    TempDir dir;
    FakeProcessTable processes;

private:
    ScopedEnv home_, dirs_;
};

} // namespace

TEST_F(AppInfoTest, NamesFromDesktopEntriesAndFallbacks) {
    app("sysA", "org.ex.Notes.desktop", "Name=Notes.app");
    app("sysB", "org.ex.Editor.desktop", "Name=My\\sEditor\nName[de]=Mein Editor");
    app("sysA", "vendor/tool.desktop", "Name=Vendor Tool");
    app("home", "org.ex.Dup.desktop", "Name=Home Dup");
    app("sysA", "org.ex.Dup.desktop", "Name=System Dup");
    app("home", "org.ex.Gone.desktop", "Name=Gone\nHidden=true");
    app("sysB", "org.ex.Gone.desktop", "Name=Still Here");
    write("sysA/applications/org.ex.Link.desktop", "[Desktop Entry]\nType=Link\nName=A Link\nURL=x\n");
    write("sysA/applications/org.ex.Broken.desktop", "[Other Group]\nName=Nope\n");
    app("relative/ignored", "org.ex.Rel.desktop", "Name=Relative");

    const struct {
        const char* id;
        const char* name;
        bool located;
    } cases[] = {
        {"org.ex.Notes", "Notes", true},            // ".app" dropped
        {"org.ex.Editor", "My Editor", true},       // string escapes decoded, used unchanged
        {"vendor-tool", "Vendor Tool", true},       // a subfolder becomes part of the identifier
        {"tool", "tool", false},                    // a program's own name is shown as it is
        {"org.ex.Dup", "Home Dup", true},           // the data home comes first
        {"org.ex.Gone", "Gone", false},             // deleted by the user: masks the system entry
        {"org.ex.Link", "Link", false},             // not an application
        {"org.ex.Broken", "Broken", false},
        {"org.ex.Rel", "Rel", false},
        {"a.b.notes", "Notes", false},
        {"a.b.myApp", "Myapp", false},
        {"a.b.my-app", "My-App", false},
        {"org.ex.3dviewer", "3Dviewer", false},     // a word's first letter, also after digits
        {"", "", false},
        {"...", "...", false},
        {"../applications/org.ex.Notes", "Notes", false}, // an identifier is never a path
        {"org.ex.Notes.desktop", "Desktop", false},
        // Programs known only by their executable keep their whole name, dots included.
        {"gst-launch-1.0", "gst-launch-1.0", false},
        {"python3.11", "python3.11", false},
        {"soffice.bin", "soffice.bin", false},
        {"libreoffice-7.5.1", "libreoffice-7.5.1", false},
        {"org.example.Sandboxed", "Sandboxed", false},
        {"System Services", "System Services", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppInfo::name(c.id), QString::fromUtf8(c.name)) << c.id;
        EXPECT_EQ(AppInfo::url(c.id).has_value(), c.located) << c.id;
    }
    EXPECT_EQ(AppInfo::url("org.ex.Notes"), QUrl::fromLocalFile(dir.file("sysA/applications/org.ex.Notes.desktop")));

    // The name is already cached in the earlier language, so without this the change of LC_ALL
    // would not show. The entry's Name[de] then applies to de_DE.
    AppInfo::clearCaches();
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(AppInfo::name("org.ex.Editor"), "Mein Editor");
}

TEST_F(AppInfoTest, ARunningInstanceNamesAnAppThatIsNotInstalled) {
    const QString entry = write("elsewhere/org.ex.Running.desktop", "[Desktop Entry]\nType=Application\nName=Running Thing\n");
    // The entry lies outside the data folders, so it can be reached only through the process
    // table. Process 40 has an identifier one letter short, and 42 matches but carries no entry,
    // which must not keep the entry of 41 from being used.
    processes.processes = {{40, "org.ex.Runnin", entry, 1},
                           {41, "org.ex.Running", entry, 1},
                           {42, "org.ex.Running", std::nullopt, 1},
                           {43, "org.ex.Nameless", std::nullopt, 1}};
    EXPECT_EQ(AppInfo::name("org.ex.Running"), "Running Thing");
    EXPECT_EQ(AppInfo::name("org.ex.Nameless"), "Nameless");
    // A running process lends its name, but the URL is given only for an entry found in the data
    // folders.
    EXPECT_FALSE(AppInfo::url("org.ex.Running"));
}

TEST_F(AppInfoTest, TheNameCacheStartsAgainAfter256Identifiers) {
    const QString entry = app("sysA", "org.ex.Cached.desktop", "Name=Cached App");
    EXPECT_EQ(AppInfo::name("org.ex.Cached"), "Cached App");
    QFile::remove(entry);
    // The first lookup holds one name and x.id0 to x.id254 add 255, which makes 256. The entry is
    // already removed, so the right name can come only from the cache.
    for (int i = 0; i < 255; ++i) AppInfo::name(QStringLiteral("x.id%1").arg(i));
    EXPECT_EQ(AppInfo::name("org.ex.Cached"), "Cached App"); // 256 names held, still cached
    AppInfo::name("x.id255");                                // the 257th empties the cache
    EXPECT_EQ(AppInfo::name("org.ex.Cached"), "Cached");

    // A fallback name is cached too: installing the app later does not change it.
    EXPECT_EQ(AppInfo::name("org.ex.Later"), "Later");
    app("sysA", "org.ex.Later.desktop", "Name=Later App");
    EXPECT_EQ(AppInfo::name("org.ex.Later"), "Later");
}

TEST_F(AppInfoTest, IconsAre32PointsBackedBy64Pixels) {
    app("sysA", "org.ex.Paint.desktop", "Name=Paint\nIcon=org.ex.Paint");
    // The sizes are written out of order, and in another data folder than the entry. For 64
    // pixels, 16 and 48 would have to be enlarged, so the 128 pixel image is taken and scaled
    // down.
    icon("sysB", "16x16", "org.ex.Paint", Qt::blue, 16);
    icon("sysB", "128x128", "org.ex.Paint", Qt::red, 128);
    icon("sysB", "48x48", "org.ex.Paint", Qt::green, 48);
    const auto img = AppInfo::icon("org.ex.Paint");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(64, 64));
    EXPECT_EQ(img->devicePixelRatio(), 2.0);
    // 64 pixels at a ratio of 2.0 make 32 points each way.
    EXPECT_EQ(img->deviceIndependentSize(), QSizeF(32, 32));
    EXPECT_EQ(QColor(img->pixel(32, 32)), QColor(Qt::red)); // the size nearest above 64 pixels

    EXPECT_FALSE(AppInfo::icon("System Services"));
}

TEST_F(AppInfoTest, AMissingIconIsNotCachedSoALaterInstallIsFound) {
    // If this miss were remembered, the last lookup below would fail too, as nothing clears the
    // caches within a test.
    EXPECT_FALSE(AppInfo::icon("org.ex.Cam"));
    app("sysA", "org.ex.Cam.desktop", "Name=Cam\nIcon=org.ex.Cam");
    EXPECT_FALSE(AppInfo::icon("org.ex.Cam")); // installed without its icon yet
    icon("sysA", "64x64", "org.ex.Cam", Qt::green, 64);
    ASSERT_TRUE(AppInfo::icon("org.ex.Cam"));

    // An absolute icon path, and an icon name that tries to leave the theme folders.
    const QString png = icon("sysA", "32x32", "anything", Qt::yellow, 32);
    app("sysA", "org.ex.Abs.desktop", "Name=Abs\nIcon=" + png.toUtf8());
    const auto abs = AppInfo::icon("org.ex.Abs");
    ASSERT_TRUE(abs);
    // The file is only 32 pixels wide, with 31 as its last index, so pixel (32, 32) exists only
    // because the image was enlarged to 64.
    EXPECT_EQ(QColor(abs->pixel(32, 32)), QColor(Qt::yellow));
    app("sysA", "org.ex.Sneaky.desktop", "Name=Sneaky\nIcon=../32x32/apps/anything");
    EXPECT_FALSE(AppInfo::icon("org.ex.Sneaky"));
}
