// The desktop tools' file names: English, translated, and only in the formats the tools save.
#include "sources/CaptureNameRule.h"

#include "ToolCatalogs.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Checks which file names a CaptureNameRule takes for screenshots, for screencasts or for neither.
// A rule is built from lists of name templates: English by default, extended by hand with
// translations in two tests, and read from gettext catalogs in the last one. Those catalogs are
// compiled in the fixture's SetUp, and the language in force when the names are looked up decides
// which of them count. Names are given as UTF-8 text, some with a folder in front, and the tables
// hold near misses beside the matches to mark where a template stops matching.
struct NameCase {
    const char* name;
    bool screenshot;
    bool screencast;
};

// Both questions are put to every name, so a screenshot must also be refused as a screencast and
// the other way round. The name is added to each failure, as the line number is the same for the
// whole table.
void expectCases(const CaptureNameRule& rule, std::initializer_list<NameCase> cases) {
    for (const NameCase& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(rule.isScreenshotName(name), c.screenshot) << c.name;
        EXPECT_EQ(rule.isScreencastName(name), c.screencast) << c.name;
    }
}

TEST(CaptureNameRule, EnglishNamesInTheFormatsTheToolsSave) {
    // The English word must open the name and end there as a word: an underscore or space may
    // follow, but "screenshots" and "screenshot2" fail, and so does "my screenshot". Leading
    // punctuation is skipped, as in "--Screenshot--.png". The format is compared without regard to
    // case and belongs to the kind: webm suits a screencast but not a screenshot. Spellings count
    // one by one, so tiff passes and tif does not.
    expectCases(CaptureNameRule(), {
        {"/home/ann/Pictures/Screenshots/Screenshot from 2026-12-16 21-46-43.png", true, false}, // GNOME
        {"Screenshot_20261216_214643.png", true, false},                                         // KDE Spectacle
        {"Screenshot_2026-12-16_21-46-43.jpg", true, false},                                     // Xfce
        {"Screenshot from 2026-12-16 21-46-43.JPEG", true, false},
        {"Screenshot from 2026-12-16 21-46-43.webp", true, false},
        {"Screenshot from 2026-12-16 21-46-43.bmp", true, false},
        {"Screenshot from 2026-12-16 21-46-43.tiff", true, false},
        {"--Screenshot--.png", true, false},
        // Documents and other images named like one are not screenshots.
        {"Screenshot of invoice.pdf", false, false},
        {"Screenshot from 2026-12-16 21-46-43.gif", false, false},
        {"Screenshot from 2026-12-16 21-46-43.heic", false, false},
        {"Screenshot from 2026-12-16 21-46-43.tif", false, false},
        {"Screenshot from 2026-12-16 21-46-43", false, false},
        {"my screenshot.png", false, false},
        {"screenshots.png", false, false},
        {"screenshot2.png", false, false},
        {"Screen Shot 2025-03-14 at 09.26.53.png", false, false},
        {"Bildschirmfoto vom 2026-12-16 21-46-43.png", false, false}, // no German names given
        // Screencasts: webm, mp4, mkv.
        {"Screencast from 2026-12-16 21-46-43.webm", false, true}, // GNOME Shell
        {"Screencast_20261216_214643.mp4", false, true},           // KDE Spectacle
        {"Screencast_20261216_214643.MKV", false, true},
        {"Screencast from 2026-12-16 21-46-43.mov", false, false},
        {"Screencast from 2026-12-16 21-46-43.avi", false, false},
        {"Screencast of the talk.pdf", false, false},
        {"screencasts.webm", false, false},
        {"Screencast from 2026-12-16 21-46-43.png", false, false},
        {"Screenshot from 2026-12-16 21-46-43.webm", false, false},
    });
}

TEST(CaptureNameRule, TranslatedTemplatesTakeTheTimeWhereTheLanguagePutsIt) {
    // Starting from the English lists keeps the plain words valid beside the translations added
    // below.
    DesktopCaptureNames names = DesktopCaptureNames::english();
    // The slots stand for different things: in "%s.%s" the first is the time and the second the
    // format, and in the last template %d is a counter. The bare "%s" is there to be dropped;
    // kept, it would let "2026 notes.png" through as a screenshot.
    names.screenshots << QStringLiteral("Bildschirmfoto vom %s.%s") << QStringLiteral("Bildschirmfoto")
                      << QStringLiteral("%s屏幕截图") << QStringLiteral("Снимок экрана от %s") << QStringLiteral("%s")
                      << QStringLiteral("Capture d’écran du %s - %d.%s");
    // In screencast templates %d and %t are the date and the time, not a counter.
    names.screencasts << QStringLiteral("Bildschirmaufzeichnung vom %d %t.webm");
    // Where the words come first, the time only has to begin after them: "du2026" passes without a
    // space or counter, while "dumois 2026" fails because letters run on from "du". Where the time
    // comes first, it must really be there, so the Chinese words alone, or after another word, are
    // refused. "Bildschirmfoto_2026-12-17_06-07-12.png" matches through the plain word, not
    // through the template with "vom".
    expectCases(CaptureNameRule(names), {
        {"/home/ann/Bilder/Bildschirmfoto vom 2026-12-17 06-07-12.png", true, false},
        {"Bildschirmfoto_2026-12-17_06-07-12.png", true, false}, // Xfce: the word, translated
        {"2026-12-17 06-07-12屏幕截图.png", true, false},
        {"Снимок экрана от 2026-12-17 06-07-12.png", true, false},
        {"СНИМОК ЭКРАНА ОТ 2026-12-17 06-07-12.PNG", true, false},
        {"Capture d’écran du 2026-12-17 06-07-12 - 2.png", true, false},
        {"Bildschirmaufzeichnung vom 2026-12-17 06-07-12.webm", false, true},
        // The time must be there, as its own word, and the format one the tools save.
        {"Снимок экрана от отпуска.png", false, false},
        {"Снимок экрана от 2026-12-17 06-07-12.pdf", false, false},
        {"屏幕截图.png", false, false},
        {"发票屏幕截图.png", false, false},
        {"2026 notes.png", false, false}, // a template that is only the time is dropped
        {"Capture d’écran du2026.png", true, false},
        {"Capture d’écran dumois 2026.png", false, false},
        {"Bildschirmaufzeichnung vom 2026-12-17 06-07-12.png", false, false},
    });
}

// As gnome-screenshot's, GNOME Shell's and GNOME Settings Daemon's catalogs in Debian translate them.
TEST(CaptureNameRule, WordsBetweenTheSlotsOrAfterTheFormatAreTheTemplatesToo) {
    DesktopCaptureNames names = DesktopCaptureNames::english();
    // The English names end in their format, so this is false until the templates below add words
    // after it or between the slots.
    EXPECT_FALSE(CaptureNameRule(names).hasInnerFormats());
    names.screenshots << QStringLiteral("%s 的螢幕擷圖 - %d.%s") << QStringLiteral("%s.%s থেকে স্ক্রিনশট")
                      << QStringLiteral("Captura de pantalla de %s.%s.png") << QStringLiteral("نماگرفت از %s - %Id.%s")
                      << QStringLiteral("%s-%d屏幕截图.%s") << QStringLiteral("%s - %d ਤੋਂ ਸਕਰੀਨਸ਼ਾਟ.%s");
    // The ".webm" in a template stands for the format and is not matched literally, as the mkv
    // case shows. The double space in the third template also matches the single space in that
    // name.
    names.screencasts << QStringLiteral("Captura vidèo del %d a %t.webm") << QStringLiteral("%d %t.webm ৰ পৰা স্ক্ৰিনকাস্ট")
                      << QStringLiteral("Аекран анҵара  %d %t.webm аҟынтә") << QStringLiteral("%d %t.webm");
    const CaptureNameRule rule(names);
    EXPECT_TRUE(rule.hasInnerFormats());
    // These rows expect the format found rather than yes or no, since it may sit in the middle of
    // the name. It comes back in lower case: ".JPG" gives "jpg".
    const struct {
        const char* name;
        const char* screenshot; // the format found, "" for none
        const char* screencast;
    } cases[] = {
        {"/home/ann/Pictures/2025-03-14 08-31-02 的螢幕擷圖 - 2.png", "png", ""},
        {"2025-03-14 08-31-02 - 2.png থেকে স্ক্রিনশট", "png", ""},
        {"2025-03-14 08-31-02.JPG থেকে স্ক্রিনশট", "jpg", ""},
        {"Captura de pantalla de 2025-03-14 08-31-02.png.png", "png", ""},
        {"نماگرفت از 2025-03-14 08-31-02 - ۲.png", "png", ""}, // the counter in the locale's digits
        {"2025-03-14 08-31-02-2屏幕截图.png", "png", ""},
        {"2025-03-14 08-31-02 - 2 ਤੋਂ ਸਕਰੀਨਸ਼ਾਟ.jpeg", "jpeg", ""},
        {"Captura vidèo del 2025-03-14 a 08-31-02.webm", "", "webm"},
        {"2025-03-14 08-31-02.webm ৰ পৰা স্ক্ৰিনকাস্ট", "", "webm"},
        {"Аекран анҵара 2025-03-14 08-31-02.mkv аҟынтә", "", "mkv"},
        // Each slot holds its time or counter, the format is one the tools save, and the words are all there.
        {"假期 的螢幕擷圖 - 2.png", "", ""},
        {"2025-03-14 08-31-02 的螢幕擷圖 - 二.png", "", ""},
        {"2025-03-14 08-31-02 的螢幕擷圖.png", "", ""}, // the template without the counter is not given
        {"2025-03-14 08-31-02.gif থেকে স্ক্রিনশট", "", ""},
        {"notes.png থেকে স্ক্রিনশট", "", ""},
        {"2025-03-14 08-31-02.png থেকে স্ক্রিনশট.png", "", ""},
        {"2025-03-14 08-31-02 থেকে স্ক্রিনশট.png", "", ""},
        {"Captura vidèo del 2025-03-14 a 08-31-02.png", "", ""},
        {"2025-03-14 08-31-02.webm", "", ""}, // a template of times alone is dropped
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // Both formats are asked of each name, so a match for one kind must give no format for the
        // other.
        EXPECT_EQ(rule.screenshotFormat(name), QString::fromUtf8(c.screenshot)) << c.name;
        EXPECT_EQ(rule.screencastFormat(name), QString::fromUtf8(c.screencast)) << c.name;
    }
}

struct CatalogLookup : ::testing::Test {
    ToolCatalogs catalogs;
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, which could not work without
        // compiled catalogs.
        if (QStandardPaths::findExecutable(QStringLiteral("msgfmt")).isEmpty()) GTEST_SKIP() << "msgfmt (gettext) is not installed";
        // The suite runs under LC_ALL=C.UTF-8: a locale that is not "C", so gettext reads LANGUAGE.
        ASSERT_TRUE(catalogs.add(QStringLiteral("de"), QStringLiteral("gnome-screenshot"),
                                 {{QStringLiteral("Screenshot from %s.%s"), QStringLiteral("Bildschirmfoto vom %s.%s")}}));
        // This catalog spells its messages with "From", the Chinese one below with "from". They
        // are different keys to gettext, so both spellings have to be looked up.
        ASSERT_TRUE(catalogs.add(QStringLiteral("de"), QStringLiteral("gnome-shell"),
                                 {{QStringLiteral("Screenshot From %s"), QStringLiteral("Bildschirmfoto von %s")},
                                  {QStringLiteral("Screencast From %d %t"), QStringLiteral("Bildschirmaufzeichnung von %d %t")}}));
        ASSERT_TRUE(catalogs.add(QStringLiteral("de"), QStringLiteral("xfce4-screenshooter"),
                                 {{QStringLiteral("Screenshot"), QStringLiteral("Bildschirmfoto")}}));
        // Chinese gets a catalog for GNOME Shell alone, so that a language list has to fall back
        // to German for the other two tools.
        ASSERT_TRUE(catalogs.add(QStringLiteral("zh_CN"), QStringLiteral("gnome-shell"),
                                 {{QStringLiteral("Screenshot from %s"), QStringLiteral("%s屏幕截图")},
                                  {QStringLiteral("Screencast from %d %t"), QStringLiteral("%d %t屏幕录像")}}));
    }
};

TEST_F(CatalogLookup, TheUsersFirstLanguageWithACatalogNamesEachTool) {
    {
        ScopedLanguage language("de");
        const DesktopCaptureNames names = DesktopCaptureNames::installed(catalogs.folder());
        // The whole list is compared, order included: the English word first, then the
        // translations from gnome-screenshot, gnome-shell and xfce4-screenshooter.
        EXPECT_EQ(names.screenshots, (QStringList{QStringLiteral("Screenshot"), QStringLiteral("Bildschirmfoto vom %s.%s"),
                                                  QStringLiteral("Bildschirmfoto von %s"), QStringLiteral("Bildschirmfoto")}));
        EXPECT_EQ(names.screencasts, (QStringList{QStringLiteral("Screencast"), QStringLiteral("Bildschirmaufzeichnung von %d %t")}));
        // English names stay valid under a German setting, but the Chinese name does not, although
        // its catalog lies in the same folder.
        expectCases(CaptureNameRule(names), {
            {"Bildschirmfoto vom 2026-12-17 06-07-12.png", true, false},
            {"Bildschirmaufzeichnung von 2026-12-17 06-07-12.webm", false, true},
            {"Screenshot from 2026-12-17 06-07-12.png", true, false},
            {"2026-12-17 06-07-12屏幕截图.png", false, false},
        });
    }
    {
        // Chinese first: GNOME Shell speaks it; the German catalogs of the other tools come next.
        ScopedLanguage language("zh_CN:de");
        const CaptureNameRule rule(DesktopCaptureNames::installed(catalogs.folder()));
        // The fallback works per message, not per tool. The Chinese GNOME Shell catalog has no
        // "Screencast From %d %t", so gettext goes on to the German one for it, and the German
        // screencast name matches beside the Chinese.
        expectCases(rule, {
            {"2026-12-17 06-07-12屏幕截图.png", true, false},
            {"2026-12-17 06-07-12屏幕录像.webm", false, true},
            {"Bildschirmfoto vom 2026-12-17 06-07-12.png", true, false},
            {"Bildschirmaufzeichnung von 2026-12-17 06-07-12.webm", false, true},
        });
    }
    {
        ScopedLanguage language("fr");
        // Messages without a translation must add nothing: gettext hands back the English text for
        // them, and taking that as a template would make the lists differ.
        EXPECT_EQ(DesktopCaptureNames::installed(catalogs.folder()), DesktopCaptureNames::english()) << "no French catalogs";
    }
}

} // namespace
