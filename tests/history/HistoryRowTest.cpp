/*
 * Checks how one history event becomes a row and a context menu: the duration, second line,
 * badges, capture file text, column positions, menu items and what those items do. The text and
 * geometry tests call static functions on events built by hand, with no view open. The menu tests
 * insert events into the store, call open(), find a row by event id, build its menu and trigger an
 * item, then read the outcome from the store, the clipboard, the viewer or the quit alert. Dates
 * are formatted in UTC with an explicit locale, so the expected dates do not depend on the
 * machine's settings.
 */
#include "HistoryViewFixture.h"

#include "core/QuitRequest.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryRow.h"
#include "kit/AlertDialog.h"
#include "support/ScopedEnv.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include "history/HistoryListView.h"
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace kv;
using namespace kv::test;

namespace {

// A null menu gives an empty list, so a row that wrongly has no menu shows up as a failed
// comparison of texts instead of a crash.
QStringList texts(QMenu* menu) {
    QStringList out;
    if (!menu) return out;
    for (QAction* a : menu->actions()) out.append(a->text());
    return out;
}

// The match is on the whole label, and the first item that fits wins. A missing label is recorded
// as a failure that names the text looked for.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
}

// The list row that shows the event `id`.
int rowOf(const HistoryView& v, const QUuid& id) { return v.listModel().rowOf({false, {}, id}); }

} // namespace

// Several rules can fit one event, so the table pins down which comes first. A lid event of 0
// seconds reads as a dash, but the same event marked interrupted reads "Unknown". Without an end
// both kinds read "Live". An end at or before the start gives a dash for a device and a zero
// duration for a sensor.
TEST(HistoryRowText, DurationFirstMatchingRuleWins) {
    const Date t = HistoryViewFixture::at(14, 8, 0);
    struct Case {
        const char* name;
        std::optional<DeviceKind> device;
        std::optional<int> seconds; // end − start; none while live
        std::optional<bool> interrupted;
        QString expected;
    };
    const Case cases[] = {
        {"instant device event", DeviceKind::lid, 0, std::nullopt, QStringLiteral("\u2014")},
        {"device event ending before it began", DeviceKind::usb, -5, false, QStringLiteral("\u2014")},
        {"interrupted device event", DeviceKind::lid, 0, true, QStringLiteral("Unknown")},
        {"closed at start-up as interrupted", std::nullopt, 0, true, QStringLiteral("Unknown")},
        {"open device event", DeviceKind::keyboard, std::nullopt, std::nullopt, QStringLiteral("Live")},
        {"live sensor use", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Live")},
        {"sensor use of no length", std::nullopt, 0, std::nullopt, Fmt::duration(0)},
        {"sensor use ending before it began", std::nullopt, -30, std::nullopt, Fmt::duration(0)},
        {"sensor use", std::nullopt, 187, false, Fmt::duration(187)},
        {"device event with a length", DeviceKind::powerIn, 12, std::nullopt, Fmt::duration(12)},
    };
    for (const Case& c : cases) {
        WatchEvent e;
        e.device = c.device;
        // An event in this table has either a device or a sensor, and that choice alone decides
        // between the dash and the zero duration.
        if (!c.device) e.sensor = Sensor::camera;
        e.start = t;
        // The end stays unset for live cases. A negative value puts it before the start: -30 ends
        // half a minute before `t`, and the expected text is still that of zero seconds, not of a
        // negative length.
        if (c.seconds) e.end = t + std::chrono::seconds(*c.seconds);
        e.interrupted = c.interrupted;
        EXPECT_EQ(HistoryRow::durationText(e), c.expected) << c.name;
    }
}

TEST(HistoryRowText, LinesBadgesAndTheCaptureFile) {
    // With neither a name nor an app ID the display name falls back to "Unknown", while the second
    // line stays empty rather than repeating that word.
    WatchEvent bare;
    bare.sensor = Sensor::mic;
    EXPECT_EQ(HistoryQuery::displayName(bare), QStringLiteral("Unknown"));
    EXPECT_EQ(HistoryRow::secondLine(bare), QString());
    // The app ID alone serves both as the name and as the second line.
    WatchEvent idOnly = bare;
    idOnly.bundleID = "org.example.Recorder";
    EXPECT_EQ(HistoryQuery::displayName(idOnly), QStringLiteral("org.example.Recorder"));
    EXPECT_EQ(HistoryRow::secondLine(idOnly), QStringLiteral("org.example.Recorder"));

    // Badges come in a fixed order whatever their source. The first two are read from flags on the
    // event; the last depends on the set of app IDs passed in, so the same event gains it when its
    // ID is in that set.
    WatchEvent all = idOnly;
    all.firstTime = true;
    all.whileAway = true;
    EXPECT_EQ(HistoryRow::badges(all, {}), QList<BadgeKind>({BadgeKind::firstTime, BadgeKind::away}));
    EXPECT_EQ(HistoryRow::badges(all, {"org.example.Recorder"}),
              QList<BadgeKind>({BadgeKind::firstTime, BadgeKind::away, BadgeKind::trusted}));

    // The arguments of at() are day, hour, minute and second, so (5, 14, 7, 9) is 14:07:09 on 5
    // March 2025 and reads as "Mar 5, 2025, 2:07:09 PM" below.
    WatchEvent shot = HistoryViewFixture::capture(DeviceKind::screenshot, "/home/u/Shot.png", HistoryViewFixture::at(5, 14, 7, 9));
    EXPECT_EQ(HistoryRow::secondLine(shot), QStringLiteral("Shot.png"));
    EXPECT_EQ(HistoryRow::captureKindText(shot), QStringLiteral("Screenshot"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const DateFormatter date(HistoryRow::fileDatePattern(english), english, QTimeZone::utc());
    EXPECT_EQ(HistoryRow::fileLine(*shot.captureFile, date),
              QStringLiteral("Mar 5, 2025, 2:07:09 PM \u00B7 PNG image \u00B7 246 KB \u00B7 Screen capture tag"));
    EXPECT_EQ(HistoryRow::fileTooltip(*shot.captureFile), QStringLiteral("/home/u/Shot.png"));
    // Without a creation time the line still opens with a phrase in the place of the date. Once a
    // previous path is set, the tooltip gives that location with a label in front instead of the
    // current path.
    shot.captureFile->createdAt.reset();
    shot.captureFile->previousPath = "/home/u/Desktop/Shot.png";
    EXPECT_TRUE(HistoryRow::fileLine(*shot.captureFile, date).startsWith(QStringLiteral("Unknown creation time \u00B7 ")));
    EXPECT_EQ(HistoryRow::fileTooltip(*shot.captureFile), QStringLiteral("Previous location /home/u/Desktop/Shot.png"));

    WatchEvent video = HistoryViewFixture::capture(DeviceKind::screenRecordingFile, "/home/u/a.mov", HistoryViewFixture::at(5, 1, 0));
    EXPECT_EQ(HistoryRow::captureKindText(video), QStringLiteral("Video"));
    // A device event that is not a capture has no kind text at all, which differs from an empty
    // one.
    EXPECT_EQ(HistoryRow::captureKindText(HistoryViewFixture::device(DeviceKind::lid, "Lid", "", HistoryViewFixture::at(5, 1, 0))),
              std::nullopt);
}

// The creation time of a capture file reads in the locale's own abbreviated date and standard time,
// never in an English pattern with the locale's words put in.
TEST(HistoryRowText, CreationTimeTakesTheLocalesOwnForms) {
    // The hour has a single digit so that padding shows: "HH" prints 08, while "H" and "h" print
    // 8.
    const Date created = HistoryViewFixture::at(14, 8, 31, 2);
    const struct {
        QLocale locale;
        QString date;
        QString time;
        QString line;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "MMM d, yyyy", "h:mm:ss AP", "Mar 14, 2025, 8:31:02 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "d. MMM yyyy", "HH:mm:ss", "14. M\u00E4rz 2025, 08:31:02"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "d MMM yyyy", "HH:mm:ss", "14 Mar 2025, 08:31:02"},
        // The zone in brackets goes with its brackets; the day keeps its period; no blank is left behind.
        {QLocale(QLocale::Spanish, QLocale::Spain), "d 'de' MMM 'de' yyyy", "H:mm:ss", "14 de mar de 2025, 8:31:02"},
        {QLocale(QLocale::Hungarian, QLocale::Hungary), "yyyy. MMM d.", "H:mm:ss", "2025. m\u00E1rc. 14., 8:31:02"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "yyyy\u5E74M\u6708d\u65E5", "H\u6642mm\u5206ss\u79D2",
         "2025\u5E743\u670814\u65E5, 8\u664231\u520602\u79D2"},
        // The locale's day period, which Qt prints only in its own form.
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan), "yyyy\u5E74M\u6708d\u65E5", "Aph:mm:ss",
         "2025\u5E743\u670814\u65E5, \u4E0A\u53488:31:02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The date and time patterns are checked apart first, so a failure tells which half is
        // wrong. The full line then proves that the two are joined by a comma and a blank.
        EXPECT_EQ(HistoryRow::abbreviatedDatePattern(c.locale), c.date);
        EXPECT_EQ(HistoryRow::standardTimePattern(c.locale), c.time);
        const DateFormatter date(HistoryRow::fileDatePattern(c.locale), c.locale, QTimeZone::utc());
        EXPECT_EQ(date.format(created), c.line);
    }
}

// In every locale Qt knows, the creation time loses the weekday and the time zone with what belongs to
// them, and nothing else: no bracket left open, no blank doubled, left at an end or put before a comma,
// and the day keeps its own mark ("14." in German, "14." before the comma in Hungarian). Outside quotes
// the pattern holds only fields Qt prints: any other letter would reach the screen as itself.
TEST(HistoryRowText, CreationTimeReadsCleanlyInEveryLocale) {
    const Date created = HistoryViewFixture::at(14, 8, 31, 2); // a Friday
    // Finds a day field of one or two letters together with the period or hyphen after it. The
    // look-behind keeps the tail of "dddd" from passing as a day: in "dddd, d. MMMM yyyy" only
    // "d." matches.
    const QRegularExpression dayMark(QStringLiteral("(?<![d'])dd?([.\\-])"));
    // Quoted text comes first in the alternation so that its words are taken whole and not picked
    // apart as fields. From "d 'de' MMM 'de' yyyy" only blanks are left, so no letter remains to
    // be found.
    const QRegularExpression quotedOrQtField(
        QStringLiteral("'(?:[^']|'')*'|AP|ap|Ap|aP|A|a|d{1,4}|M{1,4}|yyyy|yy|h{1,2}|H{1,2}|m{1,2}|s{1,2}|z{1,3}|t"));
    const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards against an empty or very short list, with which the loop below would pass while
    // checking next to nothing.
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
        const QString date = HistoryRow::abbreviatedDatePattern(locale);
        const QString pattern = HistoryRow::fileDatePattern(locale);
        const QString text = DateFormatter(pattern, locale, QTimeZone::utc()).format(created);
        // The trace shows both source formats and the result, since the locale's name alone would
        // rarely explain a failure.
        SCOPED_TRACE(locale.name().toStdString() + ": " + locale.dateFormat(QLocale::LongFormat).toStdString() + " / " +
                     locale.timeFormat(QLocale::LongFormat).toStdString() + " -> " + text.toStdString());
        EXPECT_EQ(text.count(u'('), text.count(u')'));
        EXPECT_EQ(text.count(u'['), text.count(u']'));
        EXPECT_FALSE(text.contains(QStringLiteral("  ")));
        EXPECT_EQ(text, text.trimmed());
        EXPECT_FALSE(text.contains(QStringLiteral(" ,")));
        // The text is formatted in UTC, so a zone field left in the pattern would show up under
        // this name.
        EXPECT_FALSE(text.contains(QStringLiteral("UTC")));
        const QString weekday = locale.dayName(Qt::Friday);
        // A weekday name of one or two characters could turn up by chance inside a month name or a
        // mark, so only longer names are looked for.
        if (weekday.size() >= 3) EXPECT_FALSE(text.contains(weekday, Qt::CaseInsensitive));
        // The mark is taken from the locale's long format and must appear unchanged in the
        // abbreviated pattern, day field included. Locales without such a mark skip the check.
        if (const auto m = dayMark.match(locale.dateFormat(QLocale::LongFormat)); m.hasMatch()) EXPECT_TRUE(date.contains(m.captured(0)));
        // remove() edits the string in place, so it works on a copy and the failure message can
        // still print the whole pattern.
        EXPECT_FALSE(QString(pattern).remove(quotedOrQtField).contains(letter)) << pattern.toStdString();
    }
}

// Texts of any length are cut to what a row can show before they are measured, shaped or put in a
// menu; the tooltip shows the start of a long path.
TEST(HistoryRowText, LongTextsAreCutBeforeTheyAreLaidOut) {
    EXPECT_EQ(HistoryRow::shown("Zoom"), QStringLiteral("Zoom"));
    // The limit is inclusive: a text of exactly kShownLength passes unchanged, and one unit more
    // is replaced by an ellipsis. The longest result is therefore kShownLength + 1, the bound used
    // in the checks further down.
    const QString exact(HistoryRow::kShownLength, u'x');
    EXPECT_EQ(HistoryRow::shown(exact), exact);
    EXPECT_EQ(HistoryRow::shown(exact + u'y'), exact + QChar(0x2026));
    // A character outside the basic plane is never split.
    const QString pair = QString(HistoryRow::kShownLength - 1, u'x') + QString::fromUcs4(U"\U0001F600") + u'z';
    // The emoji takes two UTF-16 units, and the cut would fall between them. Both are dropped, so
    // the result is one unit shorter than an ordinary cut text.
    EXPECT_EQ(HistoryRow::shown(pair), QString(HistoryRow::kShownLength - 1, u'x') + QChar(0x2026));

    // About four million characters. The string is used for the file name and the file type alike,
    // so that no single part of the file line can escape the limit.
    const QString huge(4 << 20, u'A');
    WatchEvent shot = HistoryViewFixture::capture(DeviceKind::screenshot, "/home/u/" + huge, HistoryViewFixture::at(5, 14, 7, 9));
    shot.captureFile->fileType = huge;
    const QString tip = HistoryRow::fileTooltip(*shot.captureFile);
    EXPECT_TRUE(tip.startsWith("/home/u/AAAA"));
    // The tooltip has a limit of its own, again with one unit added for the ellipsis.
    EXPECT_EQ(tip.size(), HistoryRow::kTooltipLength + 1);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const DateFormatter date(HistoryRow::fileDatePattern(english), english, QTimeZone::utc());
    EXPECT_LE(HistoryRow::fileLine(*shot.captureFile, date).size(), HistoryRow::kShownLength + 1);
}

// Columns are placed from the right edge inwards. For a row 600 wide the duration spans 532 to
// 588, the start time 436 to 520, and the kind ends at 424; the name takes what is left between
// the icon and the kind. QRectF::right() is left plus width, so the distances need no correction
// by one.
TEST(HistoryRowGeometry, ColumnsSitAtTheirDistancesFromTheTrailingEdge) {
    WatchEvent e = HistoryViewFixture::use(Sensor::camera, "us.zoom.xos", HistoryViewFixture::at(14, 8, 0), 60, "Zoom");
    const QRectF row(0, 0, 600, HistoryRow::height(false));
    const HistoryRow::Layout l = HistoryRow::layout(row, e);
    EXPECT_EQ(l.duration.right(), row.right() - 12);
    EXPECT_EQ(l.duration.width(), 56);
    EXPECT_EQ(l.start.right(), l.duration.left() - 12);
    EXPECT_EQ(l.start.width(), 84);
    EXPECT_EQ(l.kind.right(), l.start.left() - 12);
    EXPECT_EQ(l.icon, QRectF(12, (row.height() - 28) / 2, 28, 28));
    EXPECT_EQ(l.name.left(), 12 + 28 + 12);
    EXPECT_LE(l.name.right(), l.kind.left() - 8);
    EXPECT_GE(l.name.top(), 8);
    // Heights come from the kind of row only; a capture row is two caption lines taller.
    EXPECT_GT(HistoryRow::height(true), HistoryRow::height(false));
    // The icon is 28 high and centred, so this minimum keeps at least 8 above and below it.
    EXPECT_GE(HistoryRow::height(false), 28 + 16);
}

// Adds menus to the view fixture. Tests must call open() first, because a menu is built from the
// row that currently shows the event.
class HistoryRowMenu : public HistoryViewFixture {
protected:
    // Builds a new menu on each call, so its items reflect the store at that moment. The fixture
    // takes ownership of the menu; the returned pointer stays valid as the vector grows, since
    // only the smart pointers move.
    QMenu* menuOf(const WatchEvent& e) {
        menus.emplace_back(view->menuFor(rowOf(*view, e.id)));
        return menus.back().get();
    }
    // Holds the menus in the order they were built, which lets a test go back to one made before a
    // change.
    std::vector<std::unique_ptr<QMenu>> menus;
};

TEST_F(HistoryRowMenu, ItemsFollowTheEventAndTheMutedApps) {
    // An installed app has a desktop entry in the data folders.
    TempDir data;
    QDir().mkpath(data.file("applications"));
    QFile entry(data.file("applications/org.example.Notes.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    entry.close();
    // Both variables are needed: the first makes Notes the one installed app, and the second names
    // a folder that was never created, so desktop entries of the host system cannot change the
    // expected menus.
    ScopedEnv home("XDG_DATA_HOME", data.path().toUtf8());
    ScopedEnv dirs("XDG_DATA_DIRS", data.file("none").toUtf8());

    WatchEvent nobody;
    nobody.id = QUuid::createUuid();
    nobody.sensor = Sensor::mic;
    nobody.start = at(14, 8, 0);
    nobody.end = nobody.start;
    WatchEvent system = use(Sensor::location, AppInfo::kSystemServices, at(14, 8, 1), 5);
    WatchEvent installed = use(Sensor::camera, "org.example.Notes", at(14, 8, 2), 5, "Notes");
    WatchEvent missing = use(Sensor::camera, "org.example.Gone", at(14, 8, 3), 5, "Gone");
    WatchEvent shot = capture(DeviceKind::screenshot, "/home/u/Shot.png", at(14, 8, 4));
    WatchEvent muted = use(Sensor::mic, "org.example.Quiet", at(14, 8, 5), 5);
    // With no app name the title takes its place in the menu labels, ahead of the app ID.
    muted.appName.reset();
    muted.title = "Quiet title";
    for (const WatchEvent& e : {nobody, system, installed, missing, shot, muted}) store->insert(e);
    store->mute("org.example.Quiet");
    open();

    // An event with no app and no file has nothing to act on, so it gets no menu at all rather
    // than an empty one.
    EXPECT_EQ(view->menuFor(rowOf(*view, nobody.id)), nullptr);
    EXPECT_EQ(view->menuFor(0), nullptr); // the day header
    // System services can be muted but not asked to quit, shown or copied. An ordinary app without
    // a desktop entry loses only "Show in Folder", and a capture offers just its file location.
    EXPECT_EQ(texts(menuOf(system)), QStringList({"Mute alerts for System Services"}));
    EXPECT_EQ(texts(menuOf(installed)), QStringList({"Mute alerts for Notes", "Ask Notes to quit", "Show in Folder", "Copy app ID"}));
    EXPECT_EQ(texts(menuOf(missing)), QStringList({"Mute alerts for Gone", "Ask Gone to quit", "Copy app ID"}));
    EXPECT_EQ(texts(menuOf(shot)), QStringList({"Copy file location"}));
    EXPECT_EQ(texts(menuOf(muted)),
              QStringList({"Unmute alerts for Quiet title", "Ask Quiet title to quit", "Copy app ID"}));

    // trigger() runs the handler before it returns, so the result can be read on the next line.
    // What is shown is the desktop entry itself, not the program it starts.
    action(menuOf(installed), "Show in Folder")->trigger();
    ASSERT_EQ(viewer.shown.size(), 1);
    EXPECT_EQ(viewer.shown[0], QUrl::fromLocalFile(data.file("applications/org.example.Notes.desktop")));

    action(menuOf(shot), "Copy file location")->trigger();
    // Both copy items write to the same clipboard, so each is checked before the next one
    // overwrites it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/home/u/Shot.png"));
    action(menuOf(installed), "Copy app ID")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("org.example.Notes"));
}

// Muting belongs to the app and not to the event: `b` lies on another day and uses another sensor,
// yet follows `a`, while `other` stays untouched.
TEST_F(HistoryRowMenu, MutingMarksEveryRowOfTheAppAndSavesOnlyOnAChange) {
    WatchEvent a = use(Sensor::camera, "us.zoom.xos", at(14, 8, 0), 5, "Zoom");
    WatchEvent b = use(Sensor::mic, "us.zoom.xos", at(13, 8, 0), 5, "Zoom");
    WatchEvent other = use(Sensor::mic, "com.apple.FaceTime", at(14, 7, 0), 5, "FaceTime");
    for (const WatchEvent& e : {a, b, other}) store->insert(e);
    open();
    // Connected after the inserts and open(), so the count covers only what the menu items cause.
    QSignalSpy changes(store.get(), &EventStore::trustedChanged);

    action(menuOf(a), "Mute alerts for Zoom")->trigger();
    EXPECT_TRUE(store->trusted().contains("us.zoom.xos"));
    EXPECT_EQ(changes.count(), 1);
    for (const WatchEvent* e : {&a, &b})
        EXPECT_EQ(HistoryRow::badges(*e, store->trusted()), QList<BadgeKind>({BadgeKind::trusted}));
    EXPECT_EQ(HistoryRow::badges(other, store->trusted()), QList<BadgeKind>());
    EXPECT_EQ(texts(menuOf(b)).first(), QStringLiteral("Unmute alerts for Zoom"));

    // A stale menu that mutes again changes nothing and saves nothing.
    QMenu* stale = menus.front().get();
    action(stale, "Mute alerts for Zoom")->trigger();
    EXPECT_EQ(changes.count(), 1);

    action(menuOf(b), "Unmute alerts for Zoom")->trigger();
    EXPECT_FALSE(store->trusted().contains("us.zoom.xos"));
    EXPECT_EQ(texts(menuOf(a)).first(), QStringLiteral("Mute alerts for Zoom"));
}

// Each case sets up the processes, asks the app to quit, reads the alert and closes it, so the
// next case starts without one. The menu offers the request even when no process is running; that
// is found out only on asking.
TEST_F(HistoryRowMenu, QuitRequestsReportTheirOutcomeInOneAlert) {
    WatchEvent e = use(Sensor::camera, "org.example.Notes", at(14, 8, 0), 5, "Notes");
    store->insert(e);
    open();
    struct Case {
        const char* name;
        std::vector<RunningProcess> running;
        std::set<pid_t> refusing;
        QString expected;
    };
    // The process id ties the two lists together: the "refused" case puts 4242 in `refusing` while
    // the same process is listed as running.
    const RunningProcess notes{4242, "org.example.Notes", std::nullopt, 1};
    const Case cases[] = {
        {"accepted", {notes}, {}, QStringLiteral("Quit requested.")},
        {"gone", {}, {}, kQuitUnavailable},
        {"refused", {notes}, {4242}, kQuitDeclined},
    };
    for (const Case& c : cases) {
        processes.processes = c.running;
        processes.refusing = c.refusing;
        action(menuOf(e), "Ask Notes to quit")->trigger();
        AlertDialog* box = view->quitAlert();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->text(), QStringLiteral("Quit request")) << c.name;
        EXPECT_EQ(box->informativeText(), c.expected) << c.name;
        EXPECT_EQ(view->quitNotice(), c.expected) << c.name;
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("OK"));
        box->buttons()[0]->click();
        // The notice is cleared by the click itself, whereas the dialog object lives on until its
        // deferred deletion.
        EXPECT_FALSE(view->quitNotice()) << c.name;
        // No event loop runs here, so the pending deletions have to be delivered by hand; without
        // this quitAlert() would still return the closed dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(view->quitAlert(), nullptr) << c.name;
    }
    // Two requests in a row share the one alert.
    processes.processes = {notes};
    processes.refusing = {};
    action(menuOf(e), "Ask Notes to quit")->trigger();
    AlertDialog* first = view->quitAlert();
    // The process disappears between the two requests, so their outcomes differ. This shows that
    // the open alert takes over the newer text instead of keeping the first or opening a second
    // dialog.
    processes.processes = {};
    action(menuOf(e), "Ask Notes to quit")->trigger();
    EXPECT_EQ(view->quitAlert(), first);
    EXPECT_EQ(first->informativeText(), kQuitUnavailable);
    EXPECT_EQ(view->findChildren<AlertDialog*>().size(), 1);
}

TEST_F(HistoryRowMenu, AppNamesAreShownAsPlainText) {
    WatchEvent e = use(Sensor::camera, "org.example.Odd", at(14, 8, 0), 5, "<b>Salt</b> & Pepper");
    store->insert(e);
    open();
    QMenu* menu = menuOf(e);
    // A menu item shows "&&" as one ampersand and never reads markup.
    EXPECT_EQ(texts(menu).first(), QStringLiteral("Mute alerts for <b>Salt</b> && Pepper"));
    // The list paints the name as it is, so the ampersand stays single. Only the menu doubles it,
    // because Qt would otherwise take it as the mark of a shortcut key.
    EXPECT_EQ(view->listModel().data(view->listModel().index(rowOf(*view, e.id)), Qt::DisplayRole).toString(),
              QStringLiteral("<b>Salt</b> & Pepper"));
}

// A history with a name of megabytes opens and paints at once: the list, the accessible text and the
// menu take the start of the name.
TEST_F(HistoryRowMenu, AHugeNameIsShownByItsStart) {
    const QString huge = "Huge" + QString(4 << 20, u'e');
    WatchEvent e = use(Sensor::camera, "org.example.Huge", at(14, 8, 0), 5, huge);
    store->insert(e);
    open();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    // Rendering into an image makes the rows paint within the test, so the long name passes
    // through the drawing code as well as the model.
    view->render(&image);
    const QModelIndex index = view->listModel().index(rowOf(*view, e.id));
    const QString listed = view->listModel().data(index, Qt::DisplayRole).toString();
    EXPECT_TRUE(listed.startsWith("Hugeeee"));
    EXPECT_EQ(listed.size(), HistoryRow::kShownLength + 1);
    EXPECT_EQ(view->listModel().data(index, Qt::AccessibleTextRole).toString(), listed);
    QMenu* menu = menuOf(e);
    ASSERT_NE(menu, nullptr);
    // The margin leaves room for the words around the name. "Mute alerts for " adds 16 characters
    // to a cut name of kShownLength + 1, which gives kShownLength + 17.
    for (const QString& text : texts(menu)) EXPECT_LT(text.size(), HistoryRow::kShownLength + 40);
}

// The path contains markup on purpose: the tooltip text must come back exactly as the path is
// written.
TEST_F(HistoryRowMenu, TheFileLineCarriesTheTooltip) {
    WatchEvent shot = capture(DeviceKind::screenshot, "/home/u/<i>Shot</i>.png", at(14, 8, 0));
    store->insert(shot);
    open();
    HistoryListView* list = view->listView();
    const QModelIndex index = view->listModel().index(rowOf(*view, shot.id));
    const QRect item = list->visualRect(index);
    // The layout is computed inside the content rectangle, the same area the delegate uses,
    // because the item is 4 taller than its content. Measuring from the item's own rectangle could
    // put the test points in the wrong place.
    const HistoryRow::Layout l = HistoryRow::layout(view->delegate().contentRect(item, HistoryListModel::Kind::captureRow), shot);
    EXPECT_EQ(view->delegate().tooltipAt(index, item, l.fileLine.center().toPoint()), QStringLiteral("/home/u/<i>Shot</i>.png"));
    // Elsewhere in the row the answer is no value rather than an empty text; the tooltip belongs
    // to the file line alone.
    EXPECT_EQ(view->delegate().tooltipAt(index, item, l.name.center().toPoint()), std::nullopt);
    EXPECT_EQ(item.height(), HistoryDelegate::contentHeight(HistoryListModel::Kind::captureRow) + 4);
}
