// The Linux device sources against fake /sys, /proc and /dev trees in a temporary folder.
#include "platform/linux/BuiltInOutput.h"
#include "platform/linux/EvdevInputSource.h"
#include "platform/linux/LinuxLidSource.h"
#include "platform/linux/SysfsPowerSource.h"
#include "platform/linux/UdevDiskSource.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::test;

namespace {

// Creates the missing parent folders and truncates, so a second write to the same path replaces
// the value, as the power test does to unplug the mains. ASSERT_TRUE in a void helper returns from
// the helper alone: the calling test is marked failed but runs on.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

// ---- lid ----

TEST(LinuxLidSource, FindsTheAngleSensorByIdsAndTopLevelUsage) {
    TempDir tmp;
    const QString sys = tmp.path() + "/sys";
    // hidraw0: the right ids but a keyboard usage; hidraw1: another vendor; hidraw2: the sensor.
    const QByteArray sensorDescriptor("\x05\x20\x09\x8a\xa1\x01\x85\x01\xc0", 9);
    write(sys + "/class/hidraw/hidraw0/device/uevent", "DRIVER=hid-generic\nHID_ID=0003:000005AC:00008104\n");
    // The ids equal those of hidraw2, so the descriptor alone can rule this node out.
    write(sys + "/class/hidraw/hidraw0/device/report_descriptor", QByteArray("\x05\x01\x09\x06\xa1\x01", 6));
    // The reverse of hidraw0: the descriptor is the sensor's and only the middle field of HID_ID
    // differs, so a search that looked at usage alone would stop here.
    write(sys + "/class/hidraw/hidraw1/device/uevent", "HID_ID=0003:0000046D:00008104\n");
    write(sys + "/class/hidraw/hidraw1/device/report_descriptor", sensorDescriptor);
    // HID_ID sits on the second line here, so the search has to find the key by name and not by
    // position.
    write(sys + "/class/hidraw/hidraw2/device/uevent", "HID_NAME=Sensor\nHID_ID=0003:000005AC:00008104\n");
    write(sys + "/class/hidraw/hidraw2/device/report_descriptor", sensorDescriptor);
    write(tmp.path() + "/dev/hidraw2", ""); // a regular file: the feature request fails

    LinuxLidSource lid(sys, tmp.path() + "/dev", tmp.path() + "/proc", false);
    EXPECT_EQ(lid.findAngleSensor(), QStringLiteral("hidraw2"));
    // Opening needs no more than a readable node, so it succeeds on the regular file; the failure
    // shows up in the report read that follows.
    EXPECT_TRUE(lid.openSensor());
    std::array<std::uint8_t, 8> buf{};
    EXPECT_EQ(lid.readFeatureReport(1, buf.data(), buf.size()), -1);
    lid.closeSensor();
    // With the sensor closed a read gives the same -1 as a refused request, so a caller has one
    // failure value to handle.
    EXPECT_EQ(lid.readFeatureReport(1, buf.data(), buf.size()), -1);

    // A sysfs root that does not exist means no sensor, reported as a plain false.
    LinuxLidSource none(tmp.path() + "/nothing", tmp.path() + "/dev", tmp.path() + "/proc", false);
    EXPECT_FALSE(none.openSensor());
}

// Three encodings of different length must give the same pair, and input with no usable usage
// gives (-1, -1). The byte counts are spelled out because QByteArray would otherwise stop at the
// first zero byte: the second case would shrink from 8 bytes to 2.
TEST(LinuxLidSource, TopLevelUsageOfReportDescriptors) {
    using U = std::pair<int, int>;
    EXPECT_EQ(LinuxLidSource::topLevelUsage(QByteArray("\x05\x20\x09\x8a\xa1\x01", 6)), (U{0x20, 0x8a}));
    EXPECT_EQ(LinuxLidSource::topLevelUsage(QByteArray("\x06\x20\x00\x0a\x8a\x00\xa1\x01", 8)), (U{0x20, 0x8a}));
    EXPECT_EQ(LinuxLidSource::topLevelUsage(QByteArray("\x0b\x8a\x00\x20\x00\xa1\x01", 7)), (U{0x20, 0x8a}));
    // The bytes of the first case with the last two moved to the front: values that come only
    // after a1 01 do not count.
    EXPECT_EQ(LinuxLidSource::topLevelUsage(QByteArray("\xa1\x01\x05\x20\x09\x8a", 6)), (U{-1, -1}));
    // The first case cut after one byte: the value that should follow is absent, and the parser
    // must not read past the end to get it.
    EXPECT_EQ(LinuxLidSource::topLevelUsage(QByteArray("\x05", 1)), (U{-1, -1}));
    EXPECT_EQ(LinuxLidSource::topLevelUsage(QByteArray()), (U{-1, -1}));
}

// The answer has three states: false for open, true for closed, and nullopt when the text says
// neither, so an unknown state is not taken for an open lid.
TEST(LinuxLidSource, ClamshellFromTheAcpiLidButton) {
    struct Case {
        QByteArray state;
        std::optional<bool> closed;
    };
    const Case cases[] = {
        {"state:      open\n", false}, {"state:      closed\n", true}, {"state: unknown\n", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        // A new folder for each case, so that no state file from the case before is found.
        TempDir tmp;
        write(tmp.path() + "/proc/acpi/button/lid/LID0/state", c.state);
        LinuxLidSource lid(tmp.path() + "/sys", tmp.path() + "/dev", tmp.path() + "/proc", false);
        EXPECT_EQ(lid.clamshellClosed(), c.closed);
    }
    // No button file at all, as on a machine without a lid: nullopt again, not false.
    TempDir empty;
    LinuxLidSource lid(empty.path() + "/sys", empty.path() + "/dev", empty.path() + "/proc", false);
    EXPECT_EQ(lid.clamshellClosed(), std::nullopt);
}

// ---- power ----

TEST(SysfsPowerSource, ReadsMainsAndTheFirstSystemBattery) {
    TempDir tmp;
    const QString ps = tmp.path() + "/sys/class/power_supply/";
    write(ps + "AC/type", "Mains\n");
    write(ps + "AC/online", "1\n");
    write(ps + "BAT0/type", "Battery\n");
    // The counters are expected back as the raw numbers in the files, 41230000 as 41230000.0, with
    // no change of unit; only current relative to max carries meaning across batteries.
    write(ps + "BAT0/energy_now", "41230000\n");
    write(ps + "BAT0/energy_full", "52000000\n");
    write(ps + "BAT0/status", "Charging\n");
    // A second system battery with a different charge: were it chosen or merged in, the values
    // checked below would not be BAT0's.
    write(ps + "BAT1/type", "Battery\n");
    write(ps + "BAT1/capacity", "10\n");
    write(ps + "AAA-mouse/type", "Battery\n"); // sorted first, but a device's battery
    write(ps + "AAA-mouse/scope", "Device\n");
    write(ps + "AAA-mouse/capacity", "3\n");

    SysfsPowerSource source(tmp.path() + "/sys");
    std::optional<PowerSnapshot> s = source.read();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->externalPower, true);
    ASSERT_TRUE(s->battery);
    EXPECT_EQ(s->battery->current, 41230000.0);
    EXPECT_EQ(s->battery->max, 52000000.0);
    EXPECT_EQ(s->battery->charging, true);

    // The same source object is read again after the files change, so read() must go back to the
    // files and may not keep values from its construction or first call.
    write(ps + "AC/online", "0\n");
    write(ps + "BAT0/status", "Discharging\n");
    s = source.read();
    EXPECT_EQ(s->externalPower, false);
    EXPECT_EQ(s->battery->charging, false);
}

TEST(SysfsPowerSource, OtherShapes) {
    {
        // Without the folder nothing is known, so the whole snapshot is absent. That differs from
        // the desktop below, which has a snapshot with no battery in it.
        SCOPED_TRACE("no power_supply folder");
        TempDir tmp;
        EXPECT_FALSE(SysfsPowerSource(tmp.path() + "/sys").read());
    }
    // A USB-C supply reports 2 for "online, programmable": every value but 0 is on external power.
    for (const char* online : {"1\n", "2\n", "0\n"}) {
        SCOPED_TRACE(std::string("a desktop: USB supply, no battery, online ") + online);
        TempDir tmp;
        write(tmp.path() + "/sys/class/power_supply/ucsi-source-psy-1/type", "USB\n");
        write(tmp.path() + "/sys/class/power_supply/ucsi-source-psy-1/online", online);
        const auto s = SysfsPowerSource(tmp.path() + "/sys").read();
        ASSERT_TRUE(s);
        // Derives the expectation from the first character: "2\n" starts with '2', which is not
        // '0', so external power is expected.
        EXPECT_EQ(s->externalPower, online[0] != '0');
        EXPECT_FALSE(s->battery);
    }
    {
        // Three fallbacks at once: charge_* is used where energy_* is absent, a battery with no
        // mains entry beside it means no external power, and a status that says neither charging
        // nor discharging leaves charging unset.
        SCOPED_TRACE("a battery with charge counters and an unknown status, no mains entry");
        TempDir tmp;
        const QString b = tmp.path() + "/sys/class/power_supply/BAT1/";
        write(b + "type", "Battery\n");
        write(b + "charge_now", "3000000\n");
        write(b + "charge_full", "4000000\n");
        write(b + "status", "Unknown\n");
        const auto s = SysfsPowerSource(tmp.path() + "/sys").read();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->externalPower, false);
        EXPECT_EQ(s->battery->current, 3000000.0);
        EXPECT_EQ(s->battery->max, 4000000.0);
        EXPECT_EQ(s->battery->charging, std::nullopt);
    }
}

// ---- drives ----

TEST(UdevDiskSource, DescribesBlockDevicesFromSysfs) {
    TempDir tmp;
    // The bus appears only in the folder names of this path (usb2). None of the files written
    // below mention it, so the protocol has to come from the path.
    const QString devices = tmp.path() + "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
    const QString sdb = devices + "/block/sdb";
    write(sdb + "/uevent", "MAJOR=8\nMINOR=16\nDEVNAME=sdb\nDEVTYPE=disk\n");
    write(sdb + "/size", "62521344\n");
    write(sdb + "/removable", "1\n");
    write(devices + "/vendor", "SanDisk \n");
    write(devices + "/model", "Cruzer Blade    \n");
    QDir().mkpath(sdb + "/sdb1");
    write(sdb + "/sdb1/uevent", "DEVTYPE=partition\n");
    write(sdb + "/sdb1/size", "62519296\n");
    // Vendor and model lie in the parent device's folder, and this link is how they are reached
    // from the block device.
    QFile::link(devices, sdb + "/device");
    QDir().mkpath(tmp.path() + "/sys/class/block");
    // As in the real sysfs, the class entry is a link. Its own path holds no bus name, so
    // describe() must resolve it before it can tell the protocol.
    QFile::link(sdb, tmp.path() + "/sys/class/block/sdb");

    const auto disk = UdevDiskSource::describe(tmp.path() + "/sys/class/block/sdb");
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->mediaWhole, true);
    EXPECT_EQ(disk->deviceInternal, false);
    EXPECT_EQ(disk->deviceProtocol, QStringLiteral("USB"));
    // Only the newline is removed; the padding spaces stay, so whoever shows or compares these
    // names has to trim them.
    EXPECT_EQ(disk->deviceVendor, QStringLiteral("SanDisk "));
    EXPECT_EQ(disk->deviceModel, QStringLiteral("Cruzer Blade    "));
    // The size file counts sectors of 512 bytes: 62521344 * 512 = 32010928128. The cast comes
    // before the multiplication because the product does not fit in a 32-bit int.
    EXPECT_EQ(disk->mediaSize, std::int64_t(62521344) * 512);

    // Reached by its real path this time, without the class link. DEVTYPE=partition is what makes
    // it not a whole medium.
    const auto part = UdevDiskSource::describe(sdb + "/sdb1");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->mediaWhole, false);

    // A loop device (a mounted image) and an internal SATA disk without media size.
    const QString loop = tmp.path() + "/sys/devices/virtual/block/loop0";
    // This device has no device link, vendor, model or removable file, so describe() must cope
    // with each of them being absent.
    write(loop + "/uevent", "DEVTYPE=disk\n");
    write(loop + "/size", "2048\n");
    EXPECT_EQ(UdevDiskSource::describe(loop)->deviceProtocol, QStringLiteral("Virtual Interface"));
    const QString sda = tmp.path() + "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    write(sda + "/uevent", "DEVTYPE=disk\n");
    // Zero sectors means no size is known: mediaSize is then nullopt, not 0.
    write(sda + "/size", "0\n");
    write(sda + "/removable", "0\n");
    const auto internal = UdevDiskSource::describe(sda);
    EXPECT_EQ(internal->deviceProtocol, QStringLiteral("SATA"));
    // Both the bus in the path and the removable flag differ from the stick above, so this pair of
    // cases does not show which of them decides.
    EXPECT_EQ(internal->deviceInternal, true);
    EXPECT_EQ(internal->mediaSize, std::nullopt);

    EXPECT_FALSE(UdevDiskSource::describe(tmp.path() + "/sys/class/block/missing"));
}

// ---- input ----

namespace {

// Builds the two trees an input source reads: capability files under sys, and event nodes under
// dev. A FIFO stands in for a device node because it can be opened, waited on and fed with records
// without any privilege.
struct FakeInputTree {
    TempDir tmp;
    QString dev() const { return tmp.path() + "/dev"; }
    QString sys() const { return tmp.path() + "/sys"; }
    // An event node as a FIFO with its sysfs description.
    void add(const QString& node, const QByteArray& name, const QByteArray& bus, const QByteArray& ev,
             const QByteArray& key, const QByteArray& rel = "0", const QByteArray& abs = "0") {
        const QString d = sys() + "/class/input/" + node + "/device/";
        write(d + "name", name + "\n");
        write(d + "id/bustype", bus + "\n");
        write(d + "capabilities/ev", ev + "\n");
        write(d + "capabilities/key", key + "\n");
        write(d + "capabilities/rel", rel + "\n");
        write(d + "capabilities/abs", abs + "\n");
        // mkfifo does not create parent folders, so this has to come first. It also fails on an
        // existing path, so a node name can be added only once per tree.
        QDir().mkpath(dev() + "/input");
        ASSERT_EQ(::mkfifo(QFile::encodeName(dev() + "/input/" + node).constData(), 0600), 0);
    }
};

// Keyboard: EV_SYN|EV_KEY|EV_MSC|EV_LED|EV_REP, keys 1..63 and more.
const QByteArray kKeyboardEv = "120013";
// Capability masks are hexadecimal words of 64 bits, the highest word first. The last word covers
// codes 0 to 63, and its final e leaves out code 0, which is reserved.
const QByteArray kKeyboardKeys = "ffffffffffffffff fffffffffffffffe";
// Mouse: EV_SYN|EV_KEY|EV_REL|EV_MSC, BTN_LEFT..BTN_TASK, REL_X|REL_Y|REL_WHEEL|REL_HWHEEL.
const QByteArray kMouseEv = "17";
// Five words, so the first starts at code 4 * 64 = 256. ff0000 sets bits 16 to 23, giving codes
// 272 to 279, which are 0x110 (BTN_LEFT) to 0x117 (BTN_TASK).
const QByteArray kMouseKeys = "ff0000 0 0 0 0";
// Bits 0, 1, 6 and 8 are the axes named above; bits 11 and 12 are the high-resolution forms of the
// two wheels.
const QByteArray kMouseRel = "1943";

// Each triple is type, code and value. A record goes out in one write far smaller than PIPE_BUF,
// so the reader cannot find half a record in the FIFO.
void send(int fd, std::initializer_list<std::array<int, 3>> events) {
    for (const auto& e : events) {
        // The time stamp stays zero. Ages of 0.0 are expected after the clock has moved on, so the
        // source must take the time from its own clock when it reads.
        input_event ev{};
        ev.type = std::uint16_t(e[0]);
        ev.code = std::uint16_t(e[1]);
        ev.value = e[2];
        ASSERT_EQ(::write(fd, &ev, sizeof ev), ssize_t(sizeof ev));
    }
}

} // namespace

TEST(EvdevInputSource, DescribesKeyboardsAndPointersFromSysfs) {
    FakeInputTree t;
    t.add("event0", "AT Translated Set 2 keyboard", "0011", kKeyboardEv, kKeyboardKeys);
    t.add("event1", "Logitech USB Optical Mouse", "0003", kMouseEv, kMouseKeys, kMouseRel);
    // It reports key events, but its mask holds a single key: bit 52 of the second word, code 64 +
    // 52 = 116, KEY_POWER. Having keys is therefore not enough to be a keyboard.
    t.add("event2", "Power Button", "0019", "3", "10000000000000 0");
    t.add("event3", "MX Keys", "0005", kKeyboardEv, kKeyboardKeys);
    // A laptop's touchpad on the SMBus through RMI4: EV_SYN|EV_KEY|EV_ABS, BTN_LEFT and BTN_TOUCH, ABS_X|ABS_Y.
    t.add("event4", "Synaptics TM3276-022", "001d", "b", "400 10000 0 0 0 0", "0", "3");
    ManualClock clock;
    // open() is not called in this test: describe() works from the sysfs files alone.
    EvdevInputSource src(t.dev(), t.sys(), clock, {}, false);

    const auto kb = src.describe("event0");
    ASSERT_TRUE(kb);
    EXPECT_TRUE(kb->keyboard);
    EXPECT_EQ(kb->builtIn, true);
    const auto mouse = src.describe("event1");
    ASSERT_TRUE(mouse);
    EXPECT_FALSE(mouse->keyboard);
    EXPECT_EQ(mouse->transport, QStringLiteral("USB"));
    EXPECT_EQ(mouse->product, QStringLiteral("Logitech USB Optical Mouse"));
    // The USB bus does not settle whether a device is built in, so the answer is left open and is
    // not false.
    EXPECT_EQ(mouse->builtIn, std::nullopt);
    EXPECT_FALSE(src.describe("event2")); // neither keyboard nor pointer
    EXPECT_EQ(src.describe("event3")->transport, QStringLiteral("Bluetooth"));
    // The two keyboards have identical capability masks, so the id has to draw on something else.
    EXPECT_NE(src.describe("event0")->id, src.describe("event3")->id);
    // With no relative axes in its mask, the touchpad must be recognised as a pointer by its
    // button and absolute axes.
    const auto touchpad = src.describe("event4");
    ASSERT_TRUE(touchpad);
    EXPECT_FALSE(touchpad->keyboard);
    EXPECT_EQ(touchpad->builtIn, true);
}

TEST(EvdevInputSource, IdleTimesAndDevicesFromEventRecords) {
    FakeInputTree t;
    t.add("event0", "USB Keyboard", "0003", kKeyboardEv, kKeyboardKeys);
    t.add("event1", "USB Mouse", "0003", kMouseEv, kMouseKeys, kMouseRel);
    // The writers open first, so that the reader never sees a FIFO without a writer.
    const int kbd = ::open(QFile::encodeName(t.dev() + "/input/event0").constData(), O_RDWR | O_CLOEXEC);
    // O_RDWR keeps the open from blocking: on Linux a FIFO opened for writing only would wait for
    // a reader, and the source opens later.
    const int mouse = ::open(QFile::encodeName(t.dev() + "/input/event1").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(kbd, 0);
    ASSERT_GE(mouse, 0);

    ManualClock clock;
    EvdevInputSource src(t.dev(), t.sys(), clock, {}, false);
    std::vector<InputDevice> seen;
    src.open();
    src.setDeviceHandler([&](const InputDevice& d) { seen.push_back(d); });
    EXPECT_EQ(src.openNodes(), (QStringList{"event0", "event1"}));
    // Before any event the age is infinite, so a comparison with an idle limit needs no special
    // case.
    EXPECT_TRUE(std::isinf(src.secondsSinceLastEvent(InputEventType::keyDown)));

    send(kbd, {{EV_KEY, KEY_A, 1}, {EV_SYN, SYN_REPORT, 0}, {EV_KEY, KEY_A, 0}});
    // Reading depends on the event loop, which qWaitFor keeps running. Three records were sent,
    // yet one report of the device is expected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 10'000));
    EXPECT_TRUE(seen[0].keyboard);
    clock.advance(seconds(1.5));
    EXPECT_DOUBLE_EQ(src.secondsSinceLastEvent(InputEventType::keyDown), 1.5);

    // The order matters: the move comes while the button is down, so it counts as a drag, and
    // mouseMoved stays infinite below.
    send(mouse, {{EV_KEY, BTN_LEFT, 1}, {EV_REL, REL_X, 4}, {EV_KEY, BTN_LEFT, 0}, {EV_REL, REL_WHEEL, -1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10'000));
    EXPECT_FALSE(seen[1].keyboard);
    // The manual clock has not moved since the records were sent, so exact comparison with 0.0
    // holds.
    EXPECT_EQ(src.secondsSinceLastEvent(InputEventType::leftMouseDown), 0.0);
    EXPECT_EQ(src.secondsSinceLastEvent(InputEventType::leftMouseDragged), 0.0);
    EXPECT_EQ(src.secondsSinceLastEvent(InputEventType::scrollWheel), 0.0);
    EXPECT_TRUE(std::isinf(src.secondsSinceLastEvent(InputEventType::mouseMoved)));
    // Mouse input must not refresh the age of the last key press.
    EXPECT_DOUBLE_EQ(src.secondsSinceLastEvent(InputEventType::keyDown), 1.5);

    // Key releases and synchronisation records are not input.
    send(kbd, {{EV_KEY, KEY_B, 0}, {EV_SYN, SYN_REPORT, 0}});
    clock.advance(seconds(1.0));
    send(mouse, {{EV_REL, REL_Y, 1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 10'000));
    // 1.5 from before plus the second just added. Had the release of KEY_B counted as a press, the
    // age would be smaller.
    EXPECT_DOUBLE_EQ(src.secondsSinceLastEvent(InputEventType::keyDown), 2.5);
    EXPECT_EQ(src.secondsSinceLastEvent(InputEventType::mouseMoved), 0.0);

    // A device that goes away is dropped.
    ::close(kbd);
    // The test held the only writing end, so closing it hangs up the FIFO, which the source sees
    // as the device being unplugged. The other node must stay open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return src.openNodes() == QStringList{"event1"}; }, 10'000));
    src.close();
    EXPECT_TRUE(src.openNodes().isEmpty());
    // close() also forgets the recorded times: this age was 0.0 a moment ago.
    EXPECT_TRUE(std::isinf(src.secondsSinceLastEvent(InputEventType::mouseMoved)));
    ::close(mouse);
}

TEST(EvdevInputSource, AccessMeansEveryEventNodeIsReadable) {
    FakeInputTree t;
    ManualClock clock;
    // With no nodes the answer is false, although "every node is readable" would hold trivially
    // for an empty list.
    EXPECT_FALSE(EvdevInputSource(t.dev(), t.sys(), clock, {}, false).checkAccess()); // no nodes
    t.add("event0", "USB Keyboard", "0003", kKeyboardEv, kKeyboardKeys);
    EXPECT_TRUE(EvdevInputSource(t.dev(), t.sys(), clock, {}, false).checkAccess());
    // Root reads every node whatever its mode: the unreadable case goes through the probe.
    EXPECT_FALSE(EvdevInputSource(t.dev(), t.sys(), clock, [] { return false; }, false).checkAccess());
    // Mode 0 shuts out even the owner, but not root, so the check on real permissions runs only
    // for ordinary users.
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(t.dev() + "/input/event0").constData(), 0);
        EXPECT_FALSE(EvdevInputSource(t.dev(), t.sys(), clock, {}, false).checkAccess());
    }
}

// ---- sound output ----

TEST(BuiltInOutput, SinkPropertiesTable) {
    struct Case {
        const char* name;
        // Filled by position with six strings, so two swapped values would still compile; keep
        // each row in the same order.
        OutputTraits traits;
        bool builtIn;
    };
    // Rows that differ in little show what decides. Analog and HDMI outputs share the PCI bus, and
    // the digital ones are refused; USB is refused unless the form factor says internal; with
    // nothing filled in but a name, the answer is false.
    const Case cases[] = {
        {"laptop speakers", {"alsa_output.pci-0000_00_1f.3.analog-stereo", "analog-output-speaker", "internal", "pci", "alsa", "analog-stereo"}, true},
        {"headphone jack on the PCI card", {"alsa_output.pci-0000_00_1f.3.analog-stereo", "analog-output-headphones", "", "pci", "alsa", "analog-stereo"}, true},
        {"SoC audio on the platform bus", {"alsa_output.platform-sound.HiFi__Speaker__sink", "[Out] Speaker", "", "platform", "alsa", "HiFi"}, true},
        {"HDMI on the PCI card", {"alsa_output.pci-0000_00_1f.3.hdmi-stereo", "hdmi-output-0", "", "pci", "alsa", "hdmi-stereo"}, false},
        {"DisplayPort port", {"alsa_output.pci-0000_01_00.1.pro-output-3", "[Out] DisplayPort", "", "pci", "alsa", "pro-audio"}, false},
        {"S/PDIF", {"alsa_output.pci-0000_00_1b.0.iec958-stereo", "iec958-stereo-output", "", "pci", "alsa", "iec958-stereo"}, false},
        {"USB headset", {"alsa_output.usb-Logitech_G433-00.analog-stereo", "analog-output", "headset", "usb", "alsa", "analog-stereo"}, false},
        {"USB but internal form factor", {"alsa_output.usb-internal", "", "internal", "usb", "alsa", ""}, true},
        {"Bluetooth headphones", {"bluez_output.AA_BB_CC.1", "headphone-output", "headphone", "bluetooth", "bluez", "a2dp-sink"}, false},
        {"null sink", {"auto_null", "", "", "", "", ""}, false},
    };
    for (const Case& c : cases) {
        // Puts the row's name into any failure, since the loop checks all rows at one source line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBuiltInOutput(c.traits), c.builtIn);
    }
}
