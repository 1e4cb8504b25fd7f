// Screenshots and screencasts saved by the desktops' own tools under their default names, in a
// folder watched for real (inotify, the monitor thread): what is recorded, and with which evidence.
#include "CaptureWorkerFixture.h"
#include "ToolCatalogs.h"
#include "sources/CaptureFileMonitor.h"

#include <QStandardPaths>
#include <QTest>

#include <filesystem>

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;
using Kind = CaptureFile::Kind;
using Change = CaptureFile::Change;

namespace {

// Watches a temporary folder for real and gathers what the monitor reports. The monitor delivers
// its records in batches; they pile up in files in order of arrival, and the tests look them up by
// path. The root is made from the temporary folder, so it has to be declared after it.
struct DesktopNamesTest : ::testing::Test {
    LaggingClock clock;
    TempDir tmp;
    // Paths are compared as whole strings in recordsOf, so symbolic links in the temporary path
    // are resolved first. Otherwise a record could name the same file by another path and look
    // missing.
    std::string root = fs::canonical(tmp.path().toStdString()).string();
    CaptureFileMonitor monitor{clock, Micros(100'000)};
    QList<CaptureFile> files;

    // Prepares the watch in a fixed order: the folders exist and the names are set before the
    // start, and no test body runs until the monitor has reported access. A file written earlier
    // could predate the watch and would not prove that its creation was noticed.
    void SetUp() override {
        fs::create_directories(at("Pictures"));
        fs::create_directories(at("Videos"));
        int discovered = 0;
        // Whatever languages the machine running the test has: the English names.
        monitor.setCaptureNames(DesktopCaptureNames::english());
        monitor.onEvents = [this](const QList<CaptureFile>& f) { files += f; };
        monitor.onAccess = [&discovered](const QString&, CaptureFileMonitor::Access) { ++discovered; };
        ASSERT_TRUE(monitor.start(QUrl::fromLocalFile(QString::fromStdString(root)), {}));
        // Two access reports are awaited here, where the root holds two folders; the language test
        // below has one folder and waits for one report. qWaitFor keeps processing events
        // meanwhile, so callbacks queued for this thread can run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return discovered >= 2; }, 10'000)) << "the watch is up";
        // The callback refers to the local counter, which is gone once SetUp returns. A later
        // access report would write to dead memory if the callback stayed set.
        monitor.onAccess = nullptr;
    }
    std::string at(const std::string& rel) const { return root + "/" + rel; }
    // Keeps the order of arrival, so front() is the first report about a file and index 1 the
    // second. The list is empty if nothing was reported for that path.
    QList<CaptureFile> recordsOf(const std::string& rel) const {
        QList<CaptureFile> out;
        for (const CaptureFile& f : files)
            if (f.path == QString::fromStdString(at(rel))) out << f;
        return out;
    }
    // Succeeds once at least count records for the file are in, and gives false after 10 s.
    // Callers assert on it before they use front() or an index, since these need a record to be
    // there.
    bool waitFor(const std::string& rel, int count = 1) {
        return QTest::qWaitFor([&] { return recordsOf(rel).size() >= count; }, 10'000);
    }
};

TEST_F(DesktopNamesTest, DefaultNamesOfTheDesktopToolsAreRecordedAndLookalikesAreNot) {
    // Written first, so that their batches are handled before the last file that is waited for.
    const char* ignored[] = {"Pictures/Screenshots/my screenshot.png", "Pictures/screenshots.png",
                             "Pictures/Bildschirmfoto vom 2026-12-16 21-46-43.png", "Videos/holiday.webm",
                             "Pictures/Screenshot from 2026-12-16 21-46-43.txt", "Documents/Screenshot of invoice.pdf",
                             "Videos/Screencast from 2026-12-16 21-46-43.mov"};
    for (const char* name : ignored) writeFile(at(name), "content");
    fs::create_directories(at("Pictures/Screenshot"));              // a folder by that name
    writeFile(at("Pictures/Screenshot from 2026-12-16 21-46-50.png"), ""); // nothing in it yet

    // Both ways of writing the time are covered, with dashes and as plain digits. Screenshots and
    // recordings carry different evidence constants, so a row checks the evidence along with the
    // kind.
    const struct {
        const char* name;
        Kind kind;
        QString evidence;
    } saved[] = {
        {"Pictures/Screenshots/Screenshot from 2026-12-16 21-46-43.png", Kind::screenshot,
         CaptureFile::kScreenshotNameEvidence},                                                     // GNOME
        {"Pictures/Screenshot_20261216_214643.png", Kind::screenshot, CaptureFile::kScreenshotNameEvidence}, // KDE
        {"Pictures/Screenshot_2026-12-16_21-46-43.jpg", Kind::screenshot, CaptureFile::kScreenshotNameEvidence}, // Xfce
        {"Videos/Screencasts/Screencast from 2026-12-16 21-46-43.webm", Kind::recording, CaptureFile::kNameEvidence},
        {"Videos/Screencast_20261216_214643.webm", Kind::recording, CaptureFile::kNameEvidence},
    };
    // The same few bytes go into the .webm files too, which must still come out as recordings: the
    // kind may not depend on the content here. The bytes only have to be there, because an empty
    // file is not recorded yet.
    for (const auto& s : saved) writeFile(at(s.name), "\x89PNG....");
    for (const auto& s : saved) {
        ASSERT_TRUE(waitFor(s.name)) << s.name;
        // The first record is the one to check, since a later one for the same file could be a
        // modification.
        const CaptureFile f = recordsOf(s.name).front();
        EXPECT_EQ(f.kind, s.kind) << s.name;
        EXPECT_EQ(f.evidence, s.evidence) << s.name;
        EXPECT_EQ(f.change, Change::created) << s.name;
        EXPECT_GT(f.byteCount, 0) << s.name;
    }
    for (const char* name : ignored) EXPECT_TRUE(recordsOf(name).isEmpty()) << name;
    // A folder is no capture, even if it bears the word that capture names begin with.
    EXPECT_TRUE(recordsOf("Pictures/Screenshot").isEmpty());
    // The name fits the GNOME form, so only the missing content can hold this record back. The
    // same file is filled below and then has to appear.
    EXPECT_TRUE(recordsOf("Pictures/Screenshot from 2026-12-16 21-46-50.png").isEmpty()) << "empty: not yet";

    // The empty one gets its content a moment later: still its creation.
    writeFile(at("Pictures/Screenshot from 2026-12-16 21-46-50.png"), "pixels");
    // The earlier emptiness must leave no trace: if the monitor had counted the empty file as
    // known, this first record would say modified.
    ASSERT_TRUE(waitFor("Pictures/Screenshot from 2026-12-16 21-46-50.png"));
    EXPECT_EQ(recordsOf("Pictures/Screenshot from 2026-12-16 21-46-50.png").front().change, Change::created);
}

// Follows one recording through three writes: empty, first content, more content. The empty write
// yields no record of its own, so the first record is the creation and the second the change.
TEST_F(DesktopNamesTest, AGrowingScreencastIsCreatedThenModified) {
    const std::string rec = "Videos/Screencasts/Screencast from 2026-12-16 21-46-43.webm";
    writeFile(at(rec), ""); // the recorder opens the file before the first frames
    writeFile(at(rec), "frame 1");
    // The first record has to be in before the file grows again. Only then must the longer content
    // show up as a second record instead of being folded into the creation.
    ASSERT_TRUE(waitFor(rec));
    EXPECT_EQ(recordsOf(rec).front().change, Change::created);
    writeFile(at(rec), "frame 1, frame 2");
    ASSERT_TRUE(waitFor(rec, 2));
    // Index 1 exists because two records were just awaited. The evidence is checked again as a
    // change has to keep the reason for which the file was first recorded.
    EXPECT_EQ(recordsOf(rec)[1].change, Change::modified);
    EXPECT_EQ(recordsOf(rec)[1].evidence, CaptureFile::kNameEvidence);
}

// The file has both a tag and a default name, so either could serve as evidence, and the tag is
// expected to be the one given.
TEST_F(DesktopNamesTest, TheTagStillWinsOverTheName) {
    const std::string shot = "Pictures/Screenshot from 2026-12-16 21-46-43.png";
    const std::string hidden = "Pictures/.Screenshot from 2026-12-16 21-46-43.png";
    writeFile(at(hidden), "pixels");
    // The tag is set while the file still has its hidden name. Set after the rename, it could come
    // too late: the monitor might already have recorded the visible file by its name alone.
    setTag(at(hidden), true);
    // The rename makes the finished, tagged file appear in one step, and its arrival under the new
    // name counts as a creation.
    fs::rename(at(hidden), at(shot));
    ASSERT_TRUE(waitFor(shot));
    EXPECT_EQ(recordsOf(shot).front().evidence, CaptureFile::kTagEvidence);
    EXPECT_EQ(recordsOf(shot).front().change, Change::created);
}

// The names gnome-screenshot gives in a language, as Debian's package translates them, and a
// screencast name of GNOME Shell or GNOME Settings Daemon where its translation is unusual.
struct LocaleNames {
    const char* language;
    // The first %s takes the time and the second the format: the German "Bildschirmfoto vom %s.%s"
    // becomes "Bildschirmfoto vom 2025-03-14 08-31-02.png".
    const char* single; // "Screenshot from %s.%s"
    // The number follows the time. Persian writes it as %Id, which asks for the locale's own
    // digits, so its saved file ends in ۲.png and not in 2.png.
    const char* counted; // "Screenshot from %s - %d.%s", for a second capture within the same second
    // Names the catalog that holds the screencast translation. It goes together with the next
    // field: both stay null for a language whose screencast name is not tested.
    const char* screencastDomain = nullptr;
    const char* screencast = nullptr; // "Screencast from %d %t.webm"
    // Saved files: (name, format). The first two are the screenshots, the third the screencast.
    std::vector<std::pair<const char*, const char*>> files;
};

// Takes each language through the whole path: translations go into a catalog, the names are read
// from it with that language set, and a monitor using them has to record files named as the tools
// would name them.
TEST(DesktopNamesInLanguages, EveryFormTheCatalogsGiveIsRecorded) {
    // The catalogs are compiled with msgfmt, so a machine without it skips the test and does not
    // fail.
    if (QStandardPaths::findExecutable(QStringLiteral("msgfmt")).isEmpty()) GTEST_SKIP() << "msgfmt (gettext) is not installed";
    // The rows differ in where the time and the format stand. Gujarati, Telugu and Hindi put words
    // after the format, Galician doubles the ending to .png.png, and its screencast translation
    // has neither placeholders nor an ending, yet "Captura en vídeo da pantalla.webm" must be
    // recorded.
    const LocaleNames locales[] = {
        {"zh_TW", "%s 的螢幕擷圖.%s", "%s 的螢幕擷圖 - %d.%s", nullptr, nullptr,
         {{"2025-03-14 08-31-02 的螢幕擷圖.png", "png"}, {"2025-03-14 08-31-02 的螢幕擷圖 - 2.png", "png"}}},
        {"zh_HK", "%s 的螢幕擷圖.%s", "%s 的螢幕擷圖 - %d.%s", nullptr, nullptr,
         {{"2025-03-14 08-31-02 的螢幕擷圖.jpg", "jpg"}, {"2025-03-14 08-31-02 的螢幕擷圖 - 3.jpg", "jpg"}}},
        {"gu", "%s.%s માંથી સ્ક્રીનશોટ", "%s માંથી સ્ક્રીનશોટ - %d.%s", nullptr, nullptr,
         {{"2025-03-14 08-31-02.png માંથી સ્ક્રીનશોટ", "png"}, {"2025-03-14 08-31-02 માંથી સ્ક્રીનશોટ - 2.png", "png"}}},
        {"te", "%s.%s నుండి తెరపట్టు", "%s నుండి తెరపట్టు - %d.%s", nullptr, nullptr,
         {{"2025-03-14 08-31-02.png నుండి తెరపట్టు", "png"}, {"2025-03-14 08-31-02 నుండి తెరపట్టు - 2.png", "png"}}},
        {"ta", "%s இலிருந்து திரைப்பிடிப்பு.%s", "%s இலிருந்து திரைப்பிடிப்பு - %d.%s", nullptr, nullptr,
         {{"2025-03-14 08-31-02 இலிருந்து திரைப்பிடிப்பு.png", "png"},
          {"2025-03-14 08-31-02 இலிருந்து திரைப்பிடிப்பு - 2.png", "png"}}},
        {"as", "স্ক্ৰিনশ্বট য'ৰ পৰা লোৱা হৈছে সেই %s.%s", "%s ৰ পৰা স্ক্ৰিনশ্বট - %d.%s", "gnome-settings-daemon",
         "%d %t.webm ৰ পৰা স্ক্ৰিনকাস্ট",
         {{"স্ক্ৰিনশ্বট য'ৰ পৰা লোৱা হৈছে সেই 2025-03-14 08-31-02.png", "png"},
          {"2025-03-14 08-31-02 ৰ পৰা স্ক্ৰিনশ্বট - 2.png", "png"},
          {"2025-03-14 08-31-02.webm ৰ পৰা স্ক্ৰিনকাস্ট", "webm"}}},
        {"de", "Bildschirmfoto vom %s.%s", "Bildschirmfoto vom %s - %d.%s", "gnome-shell", "Bildschirmaufzeichnung vom %d, %t.webm",
         {{"Bildschirmfoto vom 2025-03-14 08-31-02.png", "png"}, {"Bildschirmfoto vom 2025-03-14 08-31-02 - 2.png", "png"},
          {"Bildschirmaufzeichnung vom 2025-03-14, 08-31-02.webm", "webm"}}},
        {"hi", "%s.%s से स्क्रीनशॉट", "%s - %d.%s से स्क्रीनशॉट", nullptr, nullptr,
         {{"2025-03-14 08-31-02.png से स्क्रीनशॉट", "png"}, {"2025-03-14 08-31-02 - 2.png से स्क्रीनशॉट", "png"}}},
        {"gl", "Captura de pantalla de %s.%s.png", "Captura de pantalla de %s - %d.%s.png", "gnome-shell",
         "Captura en vídeo da pantalla",
         {{"Captura de pantalla de 2025-03-14 08-31-02.png.png", "png"},
          {"Captura de pantalla de 2025-03-14 08-31-02 - 2.png.png", "png"}, {"Captura en vídeo da pantalla.webm", "webm"}}},
        {"fa", "نماگرفت از %s.%s", "نماگرفت از %s - %Id.%s", nullptr, nullptr,
         {{"نماگرفت از 2025-03-14 08-31-02.png", "png"}, {"نماگرفت از 2025-03-14 08-31-02 - ۲.png", "png"}}},
        {"oc", "Captura del %s.%s", "Captura del %s - %d.%s", "gnome-shell", "Captura vidèo del %d a %t.webm",
         {{"Captura del 2025-03-14 08-31-02.png", "png"}, {"Captura del 2025-03-14 08-31-02 - 2.png", "png"},
          {"Captura vidèo del 2025-03-14 a 08-31-02.webm", "webm"}}},
    };
    for (const LocaleNames& l : locales) {
        SCOPED_TRACE(l.language);
        // A new set of catalogs for each language, so that a name can't be recognised through the
        // translations of an earlier row.
        ToolCatalogs catalogs;
        const QString language = QString::fromUtf8(l.language);
        // The English text is the key under which the translation is looked up, so it must be
        // spelt exactly as here.
        ASSERT_TRUE(catalogs.add(language, QStringLiteral("gnome-screenshot"),
                                 {{QStringLiteral("Screenshot from %s.%s"), QString::fromUtf8(l.single)},
                                  {QStringLiteral("Screenshot from %s - %d.%s"), QString::fromUtf8(l.counted)}}));
        if (l.screencast) {
            ASSERT_TRUE(catalogs.add(language, QString::fromUtf8(l.screencastDomain),
                                     {{QStringLiteral("Screencast from %d %t.webm"), QString::fromUtf8(l.screencast)}}));
        }
        DesktopCaptureNames names;
        {
            // The language is needed only while the catalogs are read. The names are kept in a
            // variable outside this block, and the monitor works from them afterwards.
            ScopedLanguage scoped(QByteArray(l.language));
            names = DesktopCaptureNames::installed(catalogs.folder());
        }

        LaggingClock clock;
        TempDir tmp;
        const std::string home = fs::canonical(tmp.path().toStdString()).string();
        const std::string root = home + "/Pictures";
        fs::create_directories(root);
        CaptureFileMonitor monitor{clock, Micros(100'000)};
        monitor.setCaptureNames(names);
        QList<CaptureFile> files;
        bool up = false;
        monitor.onEvents = [&files](const QList<CaptureFile>& f) { files += f; };
        monitor.onAccess = [&up](const QString&, CaptureFileMonitor::Access) { up = true; };
        ASSERT_TRUE(monitor.start(QUrl::fromLocalFile(QString::fromStdString(home)), {}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return up; }, 10'000)) << "the watch is up";
        // Named like the captures but without their time, written first: they are not recorded.
        const std::string unlike = root + "/" + QString::fromUtf8(l.files.front().first).replace(QStringLiteral("2025-03-14 08-31-02"), QStringLiteral("notes")).toStdString();
        // For German this is "Bildschirmfoto vom notes.png": everything around the time fits, so
        // only the missing time can keep it out.
        writeFile(unlike, "pixels");
        for (const auto& [name, format] : l.files) writeFile(root + "/" + name, "pixels");
        // Gives the first record for a name, or nothing as long as there is none, which lets the
        // wait below simply ask again.
        const auto recordOf = [&](const char* name) -> std::optional<CaptureFile> {
            const QString path = QString::fromStdString(root + "/" + name);
            for (const CaptureFile& f : files)
                if (f.path == path) return f;
            return std::nullopt;
        };
        // The position in the list tells the kind: the first two files are screenshots and a
        // third, if there is one, is the screencast.
        for (std::size_t i = 0; i < l.files.size(); ++i) {
            const auto& [name, format] = l.files[i];
            ASSERT_TRUE(QTest::qWaitFor([&] { return recordOf(name).has_value(); }, 10'000)) << name;
            const CaptureFile f = *recordOf(name);
            EXPECT_EQ(f.kind, i < 2 ? CaptureFile::Kind::screenshot : CaptureFile::Kind::recording) << name;
            // The expected type comes from the format in the table, not from the end of the file
            // name. "2025-03-14 08-31-02.png માંથી સ્ક્રીનશોટ" does not end in .png and must still
            // get the type of a png.
            EXPECT_EQ(f.fileType, CaptureFile::fileTypeFor(QString::fromUtf8(format))) << name;
            EXPECT_EQ(f.change, Change::created) << name;
        }
        EXPECT_TRUE(std::none_of(files.begin(), files.end(), [&](const CaptureFile& f) {
            return f.path == QString::fromStdString(unlike);
        })) << unlike;
        // The callbacks write to files and up, which were declared after the monitor and are
        // destroyed before it. Stopping first ends the reports while both still exist.
        monitor.stop();
    }
}

} // namespace
