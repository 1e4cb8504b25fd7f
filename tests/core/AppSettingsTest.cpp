/*
 * Checks how AppSettings loads, publishes and stores its values, and what it tells the user about
 * a settings file that cannot be read or saved. Values run from a store through the constructor
 * into typed Qt properties; an assignment updates the property, emits its signal and then writes
 * the key. The tests of values use in-memory stores, while those of files and held pruning use
 * real JSON files and open a second store on the same path to act as the next start. Some tests
 * walk the Qt meta-object, so the table of defaults has to follow the order in which the
 * properties are declared.
 */
#include "core/AppSettings.h"
#include "platform/DefaultsStore.h"
#include "platform/linux/JsonDefaultsStore.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace kv;
using kv::test::TempDir;
using kv::test::FileSizeLimit;

namespace {

// Counts writes of settings so a test can tell that reading the settings changed none (the mark that
// holds pruning is not a setting, and is told apart by its own tests).
class CountingStore final : public DefaultsStore {
public:
    DefaultValue value(const QString& key) const override { return inner.value(key); }
    void setValue(const QString& key, const DefaultValue& v) override {
        if (key != AppSettings::kPruneHoldKey) ++writes;
        inner.setValue(key, v);
    }
    QStringList keys() const override { return inner.keys(); }

    // Public so that a test can put stored values in place without raising the count of writes.
    InMemoryDefaultsStore inner;
    int writes = 0;
};

// Every preference in declaration order with its default, in the form the store keeps it.
const std::vector<std::pair<QString, DefaultValue>>& storedDefaults() {
    // Row i is compared with property i, so a new preference needs its row at the matching place.
    // The types count as well: the history length is a std::int64_t, frost is a double, and
    // QString() is a stored empty string, not an absent value.
    static const std::vector<std::pair<QString, DefaultValue>> table{
        {"alertMic", true},
        {"alertCamera", true},
        {"alertLocation", true},
        {"alertScreen", true},
        {"floatingPill", true},
        {"mutedPillDuration", QStringLiteral("standard")},
        {"unmutedPillDuration", QStringLiteral("standard")},
        {"watchHomeForCaptures", false},
        {"screenshotFolder", QString()},
        {"screenshotAlerts", true},
        {"awayMode", true},
        {"trackLid", true},
        {"trackKeyboard", true},
        {"trackPointer", true},
        {"trackPower", true},
        {"trackUSB", true},
        {"speakerGuard", false},
        {"hideIcon", false},
        {"historyDays", std::int64_t(30)},
        {"frost", 70.0},
        {"checkForUpdatesAutomatically", true},
    };
    return table;
}

std::vector<QMetaProperty> publishedProperties(const QObject& o) {
    std::vector<QMetaProperty> out;
    const QMetaObject* mo = o.metaObject();
    // Starting at propertyOffset() leaves out what QObject declares itself, such as objectName, so
    // index 0 is the first property of the class's own.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) out.push_back(mo->property(i));
    return out;
}

// Puts the type in front of the value, so bool true, int 1 and double 1 all differ when compared
// as text. It also lets a stored NaN match itself, which it would not do as a double.
QString describe(const DefaultValue& v) {
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            // Each alternative is picked by its type at compile time, and the last else is left
            // with the date. A new alternative in DefaultValue needs its own branch before that
            // one. For doubles, 17 significant digits are enough to tell any two values apart.
            if constexpr (std::is_same_v<T, std::monostate>) return "absent";
            else if constexpr (std::is_same_v<T, bool>) return x ? "bool true" : "bool false";
            else if constexpr (std::is_same_v<T, std::int64_t>) return "int " + QString::number(x);
            else if constexpr (std::is_same_v<T, double>) return "double " + QString::number(x, 'g', 17);
            else if constexpr (std::is_same_v<T, QString>) return "string \"" + x + "\"";
            else return "date " + QString::number(x.time_since_epoch().count());
        },
        v);
}

} // namespace

TEST(AppSettings, WithNothingStoredEveryPreferenceHasItsDefaultAndNothingIsWritten) {
    CountingStore store;
    AppSettings s(store);
    EXPECT_EQ(store.writes, 0);
    // The count above leaves out the mark that holds pruning, so this also shows that a first
    // start with an empty store sets no such mark.
    EXPECT_TRUE(store.keys().isEmpty());

    const auto props = publishedProperties(s);
    // Stops the test on a mismatch, because the loop below uses the property's index in the table.
    ASSERT_EQ(props.size(), storedDefaults().size());
    for (std::size_t i = 0; i < props.size(); ++i)
        EXPECT_EQ(QString::fromLatin1(props[i].name()), storedDefaults()[i].first) << "declaration order, index " << i;
    EXPECT_TRUE(s.alertMic() && s.alertCamera() && s.alertLocation() && s.alertScreen() && s.floatingPill());
    EXPECT_EQ(s.mutedPillDuration(), PillDuration::standard);
    EXPECT_EQ(s.unmutedPillDuration(), PillDuration::standard);
    EXPECT_FALSE(s.watchHomeForCaptures());
    EXPECT_EQ(s.screenshotFolder(), QString());
    EXPECT_TRUE(s.screenshotAlerts() && s.awayMode());
    EXPECT_TRUE(s.trackLid() && s.trackKeyboard() && s.trackPointer() && s.trackPower() && s.trackUSB());
    EXPECT_FALSE(s.speakerGuard());
    EXPECT_FALSE(s.hideIcon());
    EXPECT_EQ(s.historyDays(), 30);
    EXPECT_EQ(s.frost(), 70.0);
    EXPECT_TRUE(s.checkForUpdatesAutomatically());
}

// One stored value under one key, and what the property reads. The expected value is given in the form
// the property would store it, so one comparison serves every type.
struct ReadCase {
    // Serves both as the key in the store and as the name of the Qt property, so the two have to
    // be the same.
    const char* key;
    DefaultValue stored;
    DefaultValue expected;
};

// GoogleTest finds this function through the argument's type and uses it to print the parameter of
// a failing case. Without it the case would appear as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.key << " stored " << qPrintable(describe(c.stored)) << " reads as " << qPrintable(describe(c.expected));
}

class AppSettingsReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AppSettingsReading, StoredValueConvertsOnlyWhenExact) {
    const ReadCase& c = GetParam();
    CountingStore store;
    // Goes in through inner, past the counter, so that the zero expected next covers only what
    // AppSettings does.
    store.inner.setValue(c.key, c.stored);
    AppSettings s(store);
    EXPECT_EQ(store.writes, 0);
    // Loading must not repair a value in place. A historyDays of 7.5 reads as 30, but 7.5 is still
    // what the store holds until the property is assigned.
    EXPECT_EQ(describe(store.value(c.key)), describe(c.stored)) << "the stored value is left as it was";

    // Assigning the loaded value writes it back in its stored form.
    const QMetaProperty p = s.metaObject()->property(s.metaObject()->indexOfProperty(c.key));
    ASSERT_TRUE(p.isValid());
    // Goes through the property's setter, which stores even an unchanged value. That turns
    // whatever was loaded into a DefaultValue, whatever the property's type.
    ASSERT_TRUE(p.write(&s, p.read(&s)));
    EXPECT_EQ(describe(store.value(c.key)), describe(c.expected));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Stands for a value of the wrong type; no preference is a date, so which date it is does not
// matter.
const Date kSomeDate = Date(std::chrono::microseconds(1741944413000000));

// The two keys have opposite defaults, true for alertMic and false for speakerGuard, which makes a
// fallback visible: the integer 2 reads as true for one and as false for the other. Just 0 and 1
// convert, as integer or double. The text "false" does not, so alertMic stays true.
INSTANTIATE_TEST_SUITE_P(
    Booleans, AppSettingsReading,
    ::testing::Values(ReadCase{"alertMic", false, false}, ReadCase{"alertMic", std::int64_t(0), false},
                      ReadCase{"alertMic", std::int64_t(1), true}, ReadCase{"alertMic", std::int64_t(2), true},
                      ReadCase{"alertMic", std::int64_t(-1), true}, ReadCase{"alertMic", 0.0, false},
                      ReadCase{"alertMic", 0.5, true}, ReadCase{"alertMic", kNaN, true},
                      ReadCase{"alertMic", QStringLiteral("false"), true}, ReadCase{"alertMic", QStringLiteral("0"), true},
                      ReadCase{"alertMic", kSomeDate, true}, ReadCase{"speakerGuard", std::int64_t(1), true},
                      ReadCase{"speakerGuard", 1.0, true}, ReadCase{"speakerGuard", std::int64_t(2), false},
                      ReadCase{"speakerGuard", QStringLiteral("true"), false},
                      ReadCase{"trackUSB", std::int64_t(0), false}));

// A whole number is kept whatever its sign, while 7.5 falls back to 30 instead of being cut to 7.
// The double -2^63 is exactly the smallest std::int64_t and converts, but 2^63 is one more than
// the largest and falls back. The value 1 << 40 would not survive a pass through 32 bits.
INSTANTIATE_TEST_SUITE_P(
    HistoryDays, AppSettingsReading,
    ::testing::Values(ReadCase{"historyDays", 7.5, std::int64_t(30)}, ReadCase{"historyDays", std::int64_t(0), std::int64_t(0)},
                      ReadCase{"historyDays", 0.0, std::int64_t(0)}, ReadCase{"historyDays", 90.0, std::int64_t(90)},
                      ReadCase{"historyDays", std::int64_t(-5), std::int64_t(-5)},
                      ReadCase{"historyDays", std::int64_t(1) << 40, std::int64_t(1) << 40},
                      ReadCase{"historyDays", -0x1p63, std::numeric_limits<std::int64_t>::min()},
                      ReadCase{"historyDays", 0x1p63, std::int64_t(30)}, ReadCase{"historyDays", 1e300, std::int64_t(30)},
                      ReadCase{"historyDays", kNaN, std::int64_t(30)}, ReadCase{"historyDays", -kInf, std::int64_t(30)},
                      ReadCase{"historyDays", QStringLiteral("7"), std::int64_t(30)},
                      ReadCase{"historyDays", true, std::int64_t(30)}, ReadCase{"historyDays", kSomeDate, std::int64_t(30)}));

// No range is applied on loading, so 150.0 and -3.25 come through unchanged. The integer 40 is
// exact as a double and becomes 40.0, while NaN and infinity give the default of 70.
INSTANTIATE_TEST_SUITE_P(
    Frost, AppSettingsReading,
    ::testing::Values(ReadCase{"frost", 150.0, 150.0}, ReadCase{"frost", -3.25, -3.25}, ReadCase{"frost", std::int64_t(40), 40.0},
                      ReadCase{"frost", QStringLiteral("50"), 70.0}, ReadCase{"frost", true, 70.0},
                      ReadCase{"frost", kNaN, 70.0}, ReadCase{"frost", kInf, 70.0}));

// A single blank is neither trimmed nor treated as empty, and a number is not turned into text: 5
// reads as the empty default, not as "5".
INSTANTIATE_TEST_SUITE_P(
    Folder, AppSettingsReading,
    ::testing::Values(ReadCase{"screenshotFolder", QStringLiteral(" "), QStringLiteral(" ")},
                      ReadCase{"screenshotFolder", QStringLiteral("/home/u/Pictures"), QStringLiteral("/home/u/Pictures")},
                      ReadCase{"screenshotFolder", std::int64_t(5), QString()},
                      ReadCase{"screenshotFolder", true, QString()}));

// Names have to match exactly, so a capital letter or a trailing blank gives the default. The two
// keys do not accept the same set: "hidden" is valid for the muted pill, but for the unmuted one
// it falls back to "standard".
INSTANTIATE_TEST_SUITE_P(
    PillDurations, AppSettingsReading,
    ::testing::Values(ReadCase{"mutedPillDuration", QStringLiteral("hidden"), QStringLiteral("hidden")},
                      ReadCase{"mutedPillDuration", QStringLiteral("oneSecond"), QStringLiteral("oneSecond")},
                      ReadCase{"mutedPillDuration", QStringLiteral("Standard"), QStringLiteral("standard")},
                      ReadCase{"mutedPillDuration", QStringLiteral("2"), QStringLiteral("standard")},
                      ReadCase{"mutedPillDuration", std::int64_t(1), QStringLiteral("standard")},
                      ReadCase{"unmutedPillDuration", QStringLiteral("hidden"), QStringLiteral("standard")},
                      ReadCase{"unmutedPillDuration", QStringLiteral("twoSeconds"), QStringLiteral("twoSeconds")},
                      ReadCase{"unmutedPillDuration", QStringLiteral("Standard"), QStringLiteral("standard")},
                      ReadCase{"unmutedPillDuration", QStringLiteral("twoSeconds "), QStringLiteral("standard")}));

TEST(AppSettings, EveryAssignmentOfTheCurrentValueStoresPublishesAndWrites) {
    CountingStore store;
    AppSettings s(store);
    for (const QMetaProperty& p : publishedProperties(s)) {
        QSignalSpy spy(&s, p.notifySignal());
        ASSERT_TRUE(spy.isValid()) << p.name();
        const QVariant current = p.read(&s);
        // Writes back the value just read, so a setter that returned early on equal values would
        // fail here.
        ASSERT_TRUE(p.write(&s, current)) << p.name();
        // Has to stop the test when nothing was emitted, since the next line reads the first
        // emission.
        ASSERT_EQ(spy.count(), 1) << p.name();
        EXPECT_EQ(spy.at(0).at(0), current) << p.name();
    }
    // One write for each property, so no setter writes a second key along with its own.
    EXPECT_EQ(store.writes, int(storedDefaults().size()));
    for (const auto& [key, value] : storedDefaults())
        EXPECT_EQ(store.value(key), value) << qPrintable(key) << " holds " << qPrintable(describe(store.value(key)));
}

TEST(AppSettings, TheChangeIsPublishedWithTheNewValueStoredBeforeTheKeyIsWritten) {
    CountingStore store;
    AppSettings s(store);
    int calls = 0;
    // The connection is direct, so this runs inside setTrackLid. A listener that reads the
    // settings object gets the new value, while one that looked in the store would not find the
    // key yet.
    QObject::connect(&s, &AppSettings::trackLidChanged, [&](bool v) {
        ++calls;
        EXPECT_FALSE(v);
        EXPECT_FALSE(s.trackLid());
        EXPECT_FALSE(store.inner.contains("trackLid"));
    });
    s.setTrackLid(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store.value("trackLid"), DefaultValue(false));
}

TEST(AppSettings, AssignedValuesReadBackFromTheStore) {
    InMemoryDefaultsStore store;
    {
        // The block ends this object before the second one loads, so the values below can come
        // only from the store. Each one differs from its default, so a value that was lost would
        // show; a history length of 0 in particular must not be taken for an absent one.
        AppSettings s(store);
        s.setAlertLocation(false);
        s.setMutedPillDuration(PillDuration::hidden);
        s.setUnmutedPillDuration(PillDuration::oneSecond);
        s.setScreenshotFolder("/tmp/caps");
        s.setHistoryDays(0);
        s.setFrost(12.5);
        s.setHideIcon(true);
    }
    AppSettings r(store);
    EXPECT_FALSE(r.alertLocation());
    EXPECT_EQ(r.mutedPillDuration(), PillDuration::hidden);
    EXPECT_EQ(r.unmutedPillDuration(), PillDuration::oneSecond);
    EXPECT_EQ(r.screenshotFolder(), "/tmp/caps");
    EXPECT_EQ(r.historyDays(), 0);
    EXPECT_EQ(r.frost(), 12.5);
    EXPECT_TRUE(r.hideIcon());
}

TEST(AppSettings, AlertsFollowTheirSensorsSwitch) {
    InMemoryDefaultsStore store;
    AppSettings s(store);
    s.setAlertMic(false);
    s.setAlertScreen(false);
    EXPECT_FALSE(s.alerts(Sensor::mic));
    EXPECT_TRUE(s.alerts(Sensor::camera));
    EXPECT_TRUE(s.alerts(Sensor::location));
    EXPECT_FALSE(s.alerts(Sensor::screen));
}

TEST(AppSettings, AlertBindingWritesOnlyItsOwnSensorsKey) {
    InMemoryDefaultsStore store;
    AppSettings s(store);
    QSignalSpy camera(&s, &AppSettings::alertCameraChanged);
    QSignalSpy mic(&s, &AppSettings::alertMicChanged);
    // The binding works on the live property instead of a copy: get() returns false right after
    // set(false), and the settings object agrees.
    const Binding<bool> b = s.alertBinding(Sensor::camera);
    EXPECT_TRUE(b.get());
    b.set(false);
    EXPECT_FALSE(b.get());
    EXPECT_FALSE(s.alertCamera());
    EXPECT_EQ(camera.count(), 1);
    EXPECT_EQ(mic.count(), 0);
    // Just the assigned key exists. Preferences still at their defaults are not written along with
    // it.
    EXPECT_EQ(store.keys(), QStringList{"alertCamera"});
    EXPECT_EQ(store.value("alertCamera"), DefaultValue(false));
    EXPECT_TRUE(s.alertMic() && s.alertLocation() && s.alertScreen());
}

TEST(AppSettings, TracksFollowsItsSwitchAndTheCaptureFolder) {
    InMemoryDefaultsStore store;
    AppSettings s(store);
    // One power switch covers both powerIn and powerOut, so turning it off has to silence the two
    // kinds together.
    s.setTrackPower(false);
    s.setTrackKeyboard(false);
    EXPECT_TRUE(s.tracks(DeviceKind::lid));
    EXPECT_FALSE(s.tracks(DeviceKind::keyboard));
    EXPECT_TRUE(s.tracks(DeviceKind::pointer));
    EXPECT_FALSE(s.tracks(DeviceKind::powerIn));
    EXPECT_FALSE(s.tracks(DeviceKind::powerOut));
    EXPECT_TRUE(s.tracks(DeviceKind::usb));

    for (DeviceKind k : {DeviceKind::screenshot, DeviceKind::screenRecordingFile}) {
        // Captures are tracked when the home folder is watched or a folder is set, so both are
        // cleared first. The round before this one leaves the home folder watched, which would
        // hide the effect of the folder.
        s.setWatchHomeForCaptures(false);
        s.setScreenshotFolder("");
        EXPECT_FALSE(s.tracks(k));
        s.setScreenshotFolder(" ");
        EXPECT_TRUE(s.tracks(k)) << "a blank counts as a folder";
        s.setScreenshotFolder("");
        s.setWatchHomeForCaptures(true);
        EXPECT_TRUE(s.tracks(k));
    }
}

TEST(PillDuration, CasesNamesAndPillTimes) {
    QStringList names;
    for (PillDuration d : kAllPillDurations) names << toString(d);
    EXPECT_EQ(names, (QStringList{"oneSecond", "twoSeconds", "standard", "hidden"}));
    for (PillDuration d : kAllPillDurations) EXPECT_EQ(pillDurationFromString(toString(d)), d);
    // An unknown name gives no value here instead of the standard duration. The fallback belongs
    // to the loading of the settings.
    for (const char* bad : {"Standard", "hidden ", "2", ""}) EXPECT_FALSE(pillDurationFromString(bad)) << bad;
    EXPECT_EQ(pillSeconds(PillDuration::oneSecond), 1.0);
    EXPECT_EQ(pillSeconds(PillDuration::twoSeconds), 2.0);
    EXPECT_EQ(pillSeconds(PillDuration::standard), 4.5);
    EXPECT_EQ(pillSeconds(PillDuration::hidden), 0.0);
}

TEST(AppSettingsFile, AnUnreadableFileIsToldWithWhereItWasKept) {
    // The home folder is passed in, so shortening a path to ~ can be checked whatever the real
    // home is.
    const QString home = QStringLiteral("/home/ann");
    const QString lead = QStringLiteral("The settings file could not be read, so every setting is back to its default.");
    // Each case pairs the path that could not be read with the path it was moved to. An empty
    // second path means the file was not moved, and the text then names the file where it lies.
    // Paths outside the home folder, such as those under /etc, are shown in full.
    const std::vector<std::pair<UnreadableDefaults, QString>> cases = {
        {{"/home/ann/.config/Kestravine/defaults.json", "/home/ann/.config/Kestravine/defaults-recovery-A.json"},
         lead + " The file was moved to ~/.config/Kestravine/defaults-recovery-A.json."},
        {{"/etc/kv/defaults.json", "/etc/kv/defaults-recovery-A.json"}, lead + " The file was moved to /etc/kv/defaults-recovery-A.json."},
        {{"/home/ann/.config/Kestravine/defaults.json", ""}, lead + " The file is ~/.config/Kestravine/defaults.json."},
    };
    for (const auto& [file, text] : cases) EXPECT_EQ(AppSettings::fileNoticeText(file, home), text);

    // A store that read its file tells nothing.
    InMemoryDefaultsStore fine;
    EXPECT_EQ(AppSettings(fine).fileNotice(), std::nullopt);
}

namespace {

// One settings file as a start finds it, and whether pruning is held then. The same answer is
// expected from the next start on the same path.
struct HoldCase {
    const char* name;
    QByteArray file; // the settings file's bytes; empty: no file
    bool held;
};

// A file that is missing or holds no JSON object gives an empty object, in which no key is found.
QJsonObject fileObject(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

// The history length the user chose could not be read: pruning is held, and the hold is written to
// the new settings file so that it outlasts the start that found the damage.
TEST(AppSettingsPruneHold, HeldExactlyWhileTheChosenLengthCannotBeRead) {
    // A length that is there but does not read holds pruning; a length that was never set does
    // not. The file keeps integers as text, so "90" in quotes reads and a bare 90 does not. A
    // single blank stands for the empty file, because empty bytes mean that no file is written.
    // Zero is a length that was chosen, so it holds nothing.
    const std::vector<HoldCase> cases = {
        {"no file", "", false},
        {"damaged file", "{\"historyDays\": ", true},
        {"empty file", " ", true},
        {"length stored as a number where the file keeps text", R"({"historyDays": {"type": "integer", "value": 90}})", true},
        {"length stored as text", R"({"historyDays": {"type": "string", "value": "90"}})", true},
        {"length with a fraction", R"({"historyDays": {"type": "double", "value": 7.5}})", true},
        {"good length", R"({"historyDays": {"type": "integer", "value": "90"}})", false},
        {"length of zero (keep everything)", R"({"historyDays": {"type": "integer", "value": "0"}})", false},
        {"no length, other settings", R"({"hideIcon": {"type": "bool", "value": true}})", false},
        {"no length, held by an earlier start", R"({"historyPruneHeld": {"type": "bool", "value": true}})", true},
        {"good length, held by an earlier start",
         R"({"historyDays": {"type": "integer", "value": "60"}, "historyPruneHeld": {"type": "bool", "value": true}})", false},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("defaults.json"));
        if (!c.file.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        {
            JsonDefaultsStore store(path);
            AppSettings s(store);
            EXPECT_EQ(s.pruneHeld(), c.held);
        }
        // What the next start reads: the mark while held, nothing once the length is known.
        const QJsonObject written = fileObject(path);
        // Checks the file as well as the object: in the last row the 60 days can be read, so the
        // mark left by an earlier start has to be gone from the file too.
        EXPECT_EQ(written.contains(AppSettings::kPruneHoldKey), c.held);
        JsonDefaultsStore again(path);
        EXPECT_EQ(AppSettings(again).pruneHeld(), c.held) << "on the next start";
    }
}

TEST(AppSettingsPruneHold, ChoosingALengthEndsTheHoldForGood) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not json");
    }
    {
        JsonDefaultsStore store(path);
        AppSettings s(store);
        ASSERT_TRUE(s.pruneHeld());
        ASSERT_TRUE(s.fileNotice());
        // The notice about the damaged file comes first, and the reason why nothing is pruned
        // follows after a blank.
        EXPECT_TRUE(s.fileNotice()->endsWith(QLatin1Char(' ') + AppSettings::kPruneHoldText)) << qPrintable(*s.fileNotice());
        QSignalSpy changed(&s, &AppSettings::historyDaysChanged);
        // 30 is already in effect, so it is the act of assigning that ends the hold, not a change
        // of value.
        s.setHistoryDays(30); // the default, now chosen
        EXPECT_FALSE(s.pruneHeld());
        EXPECT_EQ(changed.count(), 1);
    }
    const QJsonObject written = fileObject(path);
    EXPECT_FALSE(written.contains(AppSettings::kPruneHoldKey));
    // Opens the same path as the next start would. The 30 days are now stored as a choice, so
    // neither the hold nor the notice comes back.
    JsonDefaultsStore again(path);
    AppSettings next(again);
    EXPECT_FALSE(next.pruneHeld());
    EXPECT_EQ(next.historyDays(), 30);
    EXPECT_EQ(next.fileNotice(), std::nullopt);
}

// The settings-file notice says only what is still true: while the history is kept whole it ends with
// the hold's sentence, and once a length is chosen it is published again without it.
TEST(AppSettingsPruneHold, TheFileNoticeDropsTheHoldSentenceOnceALengthIsChosen) {
    struct Case {
        const char* name;
        QByteArray file; // the settings file's bytes
        // False for a hold left by an earlier start: that file reads well, so there is no file
        // notice even though pruning is held.
        bool toldOfFile; // the start tells of a file it could not read
    };
    const std::vector<Case> cases = {
        {"damaged file", "{\"historyDays\": ", true},
        {"held by an earlier start", R"({"historyPruneHeld": {"type": "bool", "value": true}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("defaults.json"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        JsonDefaultsStore store(path);
        AppSettings s(store);
        ASSERT_TRUE(s.pruneHeld());
        // The text that has to remain once the hold is over. The store is asked for its unreadable
        // file only in the case where the file was damaged, so there is a value to dereference.
        const std::optional<QString> file =
            c.toldOfFile ? std::optional<QString>(AppSettings::fileNoticeText(*store.unreadable(), QDir::homePath()))
                         : std::nullopt;
        EXPECT_EQ(s.fileNotice(), file ? std::optional<QString>(*file + QLatin1Char(' ') + AppSettings::kPruneHoldText)
                                       : std::nullopt);
        // Each change is published with the new text, which the getter gives by then.
        std::vector<std::optional<QString>> told;
        QObject::connect(&s, &AppSettings::fileNoticeChanged, &s, [&](const std::optional<QString>& notice) {
            // Runs while setHistoryDays is still at work, so the new notice and the end of the
            // hold must both be in place before the signal goes out.
            EXPECT_EQ(s.fileNotice(), notice);
            EXPECT_FALSE(s.pruneHeld());
            told.push_back(notice);
        });
        s.setHistoryDays(7);
        // One publication is expected in both cases. For the hold left by an earlier start the
        // list holds a single empty notice, although the notice was empty before as well.
        EXPECT_EQ(told, std::vector<std::optional<QString>>{file});
        EXPECT_EQ(s.fileNotice(), file);
        // Nothing it depends on changes again.
        s.setHistoryDays(90);
        // The hold ended with the first length, so choosing 90 after 7 leaves the notice as it is
        // and publishes nothing.
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(s.fileNotice(), file);
    }
}

// Every start of a hold says why nothing is removed, also those after the one that found the damage,
// and a start finds the hold again from the copy kept aside even where its mark was never written.
TEST(AppSettingsPruneHold, EveryStartOfTheHoldSaysWhy) {
    // The three reasons end in a blank because the hold's own sentence is joined straight on to
    // them.
    const QString unknown = QStringLiteral("The settings file could not be read, so the history length chosen is not known. ");
    const QString earlier = QStringLiteral("The settings file could not be read at an earlier start, so the history "
                                           "length chosen is not known. ");
    const QString length = QStringLiteral("The history length in the settings file could not be read. ");
    struct Case {
        const char* name;
        QByteArray file;   // empty: no file
        bool copyBeside;   // a copy of an unreadable file lies beside it
        // The two differ only for the damaged file. The start that finds the damage speaks of it
        // as its own, and the next one as something from an earlier start. A length that does not
        // read stays in a file that is otherwise readable, so its reason is the same both times.
        std::optional<QString> first, next; // the notice at this start and at the next
    };
    const std::vector<Case> cases = {
        {"damaged file", "{\"historyDays\": ", false, unknown, earlier},
        {"length that does not read", R"({"historyDays": {"type": "string", "value": "90"}})", false, length, length},
        {"no file, a copy kept aside", "", true, earlier, earlier},
        {"no length, a copy kept aside", R"({"frost": {"type": "double", "value": 40}})", true, earlier, earlier},
        {"a length, a copy kept aside", R"({"historyDays": {"type": "integer", "value": "7"}})", true, std::nullopt,
         std::nullopt},
        {"no file", "", false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.file(QStringLiteral("defaults.json"));
        // Reports failure for a short write as well as for a file that does not open, so a case
        // never runs on half its bytes.
        const auto write = [](const QString& p, const QByteArray& bytes) {
            QFile f(p);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        if (!c.file.isEmpty()) ASSERT_TRUE(write(path, c.file));
        // The copy holds only an opening brace, which is not valid JSON. That it lies there is
        // enough for the hold; its content does not have to be readable.
        if (c.copyBeside) ASSERT_TRUE(write(dir.file(QStringLiteral("defaults-recovery-0F8C6D2E.json")), "{"));
        const auto withHold = [](const std::optional<QString>& why) {
            return why ? std::optional<QString>(*why + AppSettings::kPruneHoldText) : std::nullopt;
        };
        {
            JsonDefaultsStore store(path);
            AppSettings s(store);
            // A case expects a hold exactly where it gives a reason, so no separate flag is
            // needed.
            EXPECT_EQ(s.pruneHeld(), c.first.has_value());
            EXPECT_EQ(s.pruneHoldNotice(), withHold(c.first));
        }
        // The first store and settings object are gone by now, so this pair knows only what was
        // left in the folder.
        JsonDefaultsStore store(path);
        AppSettings s(store);
        EXPECT_EQ(s.pruneHoldNotice(), withHold(c.next)) << "on the next start";
        if (!s.pruneHeld()) continue;
        // Choosing the length shown, the default, ends it.
        QSignalSpy ended(&s, &AppSettings::pruneHeldChanged);
        // No length could be read, so historyDays() gives the default of 30. Assigning that same
        // number counts as a choice and ends the hold, with one signal.
        s.setHistoryDays(s.historyDays());
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(s.pruneHoldNotice(), std::nullopt);
    }
}

// Changes that cannot be saved are told while that lasts, naming the file, from the start when its
// folder cannot be written.
TEST(AppSettingsFile, ChangesThatCannotBeSavedAreToldWhileThatLasts) {
    EXPECT_EQ(AppSettings::saveNoticeText(QStringLiteral("/home/ann/dotfiles/kestravine.json"), QStringLiteral("/home/ann")),
              QStringLiteral("Changes to the settings cannot be saved to ~/dotfiles/kestravine.json, so they last only "
                             "until Kestravine quits."));
    TempDir dir;
    const QString path = dir.file(QStringLiteral("defaults.json"));
    JsonDefaultsStore store(path);
    AppSettings s(store);
    EXPECT_EQ(s.saveNotice(), std::nullopt);
    QSignalSpy told(&s, &AppSettings::saveNoticeChanged);
    {
        // The limit lasts for this block only, so the assignment inside it cannot be saved and the
        // one after it can.
        FileSizeLimit limit(8);
        s.setFrost(40);
    }
    // The failure is published as soon as the setter has run, with no later turn needed.
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(s.saveNotice(), AppSettings::saveNoticeText(path, QDir::homePath()));
    s.setFrost(41); // written now
    // One change for the notice appearing and one for it going away: a single successful write is
    // enough to withdraw it.
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(s.saveNotice(), std::nullopt);
}
