// The "Keep history" picker from the keyboard, over a real activity model and history store: while
// the history is kept whole (the length chosen could not be read) no key alone chooses a length or
// removes anything, the ring moves from length to length and Space or Return chooses the ringed one;
// with a length chosen, the arrows choose as they always did.
#include "TabRig.h"

#include "core/EventStore.h"
#include "kit/GlassSegmentedPicker.h"
#include "settings/GeneralTab.h"
#include "settings/WrappingText.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

// Finished uses that ended this many days ago.
const std::vector<int> kAges{10, 45, 80, 200};

struct KeysCase {
    const char* name;
    bool held;                 // the settings file held a length that does not read
    std::vector<Qt::Key> keys; // typed on the picker, focused by Tab
    int ringed;                // the segment ringed afterwards; -1 for none
    std::optional<qint64> chosen; // the length chosen by the keys; none when nothing was chosen
    std::vector<int> kept;     // the ages still in the history
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

// The case's name as a test name: its words joined by underscores.
std::string caseName(const ::testing::TestParamInfo<KeysCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class HistoryLengthKeys : public test::TabRig<GeneralTab>, public ::testing::WithParamInterface<KeysCase> {
protected:
    HistoryLengthKeys()
        : TabRig(GetParam().held ? test::SettingsRig::Stored{{QStringLiteral("historyDays"), QStringLiteral("90")}}
                                 : test::SettingsRig::Stored{}) {}

    void plant() {
        for (int age : kAges) {
            WatchEvent e;
            e.id = QUuid::createUuid();
            e.sensor = Sensor::mic;
            e.bundleID = QStringLiteral("org.example.Recorder");
            e.appName = QStringLiteral("Recorder");
            e.end = rig.clock.now() - std::chrono::days(age);
            e.start = *e.end - std::chrono::minutes(1);
            rig.store->insert(e);
        }
    }
    std::vector<int> kept() const {
        std::vector<int> ages;
        for (int age : kAges)
            for (const WatchEvent& e : rig.store->events())
                if (e.end == rig.clock.now() - std::chrono::days(age)) ages.push_back(age);
        return ages;
    }
};

TEST_P(HistoryLengthKeys, OnlyADeliberateChoiceAppliesALengthWhileNoneIsMarked) {
    const KeysCase& c = GetParam();
    ASSERT_EQ(rig.settings.pruneHeld(), c.held);
    make();
    plant();
    GlassSegmentedPickerBase* picker = tab->historyPicker();
    ASSERT_EQ(picker->currentIndex(), c.held ? -1 : 1);
    const DefaultValue storedBefore = rig.defaults.value(QStringLiteral("historyDays"));
    picker->setFocus(Qt::TabFocusReason);
    for (Qt::Key key : c.keys) QTest::keyClick(picker, key);

    EXPECT_EQ(picker->ringedIndex(), c.ringed);
    EXPECT_EQ(kept(), c.kept);
    if (c.chosen) {
        EXPECT_FALSE(rig.settings.pruneHeld());
        EXPECT_EQ(rig.settings.historyDays(), *c.chosen);
        EXPECT_EQ(rig.defaults.value(QStringLiteral("historyDays")), DefaultValue(std::int64_t(*c.chosen)));
        EXPECT_FALSE(tab->historyHoldNotice()->isVisibleTo(tab.get()));
    } else {
        EXPECT_EQ(rig.settings.pruneHeld(), c.held);
        EXPECT_EQ(rig.settings.historyDays(), 30);
        EXPECT_EQ(rig.defaults.value(QStringLiteral("historyDays")), storedBefore) << "written anew";
        EXPECT_EQ(picker->currentIndex(), c.held ? -1 : 1);
        EXPECT_EQ(tab->historyHoldNotice()->isVisibleTo(tab.get()), c.held);
    }
}

using K = std::vector<Qt::Key>;
const std::vector<int> kAll = kAges;

INSTANTIATE_TEST_SUITE_P(
    Held, HistoryLengthKeys,
    ::testing::Values(
        KeysCase{"Right rings the first length", true, K{Qt::Key_Right}, 0, std::nullopt, kAll},
        KeysCase{"Down rings the first length", true, K{Qt::Key_Down}, 0, std::nullopt, kAll},
        KeysCase{"Left rings the last length", true, K{Qt::Key_Left}, 4, std::nullopt, kAll},
        KeysCase{"Up rings the last length", true, K{Qt::Key_Up}, 4, std::nullopt, kAll},
        KeysCase{"Home", true, K{Qt::Key_Left, Qt::Key_Home}, 0, std::nullopt, kAll},
        KeysCase{"End", true, K{Qt::Key_End}, 4, std::nullopt, kAll},
        KeysCase{"the arrows stop at the ends", true, K{Qt::Key_Right, Qt::Key_Up, Qt::Key_End, Qt::Key_Right, Qt::Key_Down},
                 4, std::nullopt, kAll},
        KeysCase{"the arrows walk the row", true, K{Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left}, 1,
                 std::nullopt, kAll},
        KeysCase{"Space or Return with nothing ringed", true, K{Qt::Key_Space, Qt::Key_Return}, -1, std::nullopt, kAll},
        KeysCase{"Space chooses the ringed length", true, K{Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Space}, -1,
                 90, {10, 45, 80}},
        KeysCase{"Return chooses the ringed length", true, K{Qt::Key_Home, Qt::Key_Right, Qt::Key_Return}, -1, 30, {10}},
        KeysCase{"Enter chooses the ringed length", true, K{Qt::Key_End, Qt::Key_Up, Qt::Key_Enter}, -1, 365, kAll},
        KeysCase{"keeping everything is a choice too", true, K{Qt::Key_Left, Qt::Key_Return}, -1, 0, kAll},
        KeysCase{"the arrows after a choice choose again", true, K{Qt::Key_End, Qt::Key_Return, Qt::Key_Left, Qt::Key_Left},
                 -1, 90, {10, 45, 80}}),
    caseName);

// With a length chosen, as it always was: each arrow chooses the next length at once; Home, End,
// Space and Return choose nothing.
INSTANTIATE_TEST_SUITE_P(
    Chosen, HistoryLengthKeys,
    ::testing::Values(KeysCase{"Right chooses the next length", false, K{Qt::Key_Right}, -1, 90, {10, 45, 80}},
                      KeysCase{"Down chooses the next length", false, K{Qt::Key_Down}, -1, 90, {10, 45, 80}},
                      KeysCase{"Left chooses the previous length", false, K{Qt::Key_Left}, -1, 7, {}},
                      KeysCase{"Up chooses the previous length", false, K{Qt::Key_Up}, -1, 7, {}},
                      KeysCase{"the arrows stop at the ends", false, K{Qt::Key_Up, Qt::Key_Up, Qt::Key_Left}, -1, 7, {}},
                      KeysCase{"other keys choose nothing", false,
                               K{Qt::Key_Home, Qt::Key_End, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}, -1, std::nullopt,
                               kAll}),
    caseName);

} // namespace
} // namespace kv
