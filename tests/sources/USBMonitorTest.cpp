/*
 * Tests USBMonitor with a fake disk source and a clock moved by hand, so neither a drive nor real
 * waiting is needed. In the first two tests a disk goes from the fake source through the monitor
 * to its onDisk callback, which adds a report to a list the test inspects. The last test skips
 * that path and gives descriptions straight to USBMonitor::describe.
 */
#include "sources/USBMonitor.h"
#include "support/FakeDiskSource.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

// The trailing blanks in model and vendor are deliberate: the expected text joins them, trimmed,
// as “SanDisk Cruzer Blade”. Sizes are decimal, so 32'000'000'000 bytes reads 32 GB.
DiskDescription usbStick() {
    return DiskDescription{true, false, QStringLiteral("USB"), QStringLiteral("Cruzer Blade    "),
                           QStringLiteral("SanDisk "), 32'000'000'000};
}

struct Drives {
    ManualClock clock;
    // Not owned: the monitor takes the source over, so this pointer is good only while the monitor
    // keeps it.
    FakeDiskSource* source;
    USBMonitor monitor;
    std::vector<USBMonitor::Report> reports;
    Drives() : Drives(std::make_unique<FakeDiskSource>()) {}
    // Members are built in declaration order, so source copies the raw pointer before monitor's
    // initializer moves s away. Declaring monitor above source would store null.
    explicit Drives(std::unique_ptr<FakeDiskSource> s) : source(s.get()), monitor(std::move(s), clock) {
        monitor.onDisk = [this](const QString& t, const QString& d) { reports.push_back({t, d}); };
    }
};

} // namespace

TEST(USBMonitor, QuietForThreeSecondsAfterEachStart) {
    Drives d;
    d.monitor.start();
    // 2.9 s is just inside the quiet time, and the next step to 3.1 s just outside it.
    d.clock.advance(seconds(2.9));
    d.source->appear(usbStick());
    EXPECT_TRUE(d.reports.empty());
    d.clock.advance(seconds(0.2)); // 3.1 s
    d.source->appear(usbStick());
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0], (USBMonitor::Report{QStringLiteral("USB drive plugged in"),
                                                QStringLiteral("“SanDisk Cruzer Blade” · 32 GB")}));

    // Quiet time counts from the latest start, even with no stop between: 1.0 s after this one the
    // stick is ignored, and the count stays at 1.
    d.monitor.start(); // a restart is quiet again
    d.clock.advance(seconds(1.0));
    d.source->appear(usbStick());
    EXPECT_EQ(d.reports.size(), 1u);

    d.monitor.stop();
    EXPECT_FALSE(d.source->running());
}

TEST(USBMonitor, NothingWithoutASessionOrADescription) {
    Drives failed;
    failed.source->canStart = false;
    failed.monitor.start();
    EXPECT_FALSE(failed.monitor.isRunning());

    Drives d;
    d.monitor.start();
    // Well past the quiet time, so the empty list can only come from the missing description.
    d.clock.advance(seconds(5));
    d.source->appear(std::nullopt);
    EXPECT_TRUE(d.reports.empty());
}

TEST(USBMonitor, DescriptionTable) {
    // Each row changes a fresh copy of the stick, so rows cannot affect one another.
    auto with = [](auto change) {
        DiskDescription disk = usbStick();
        change(disk);
        return disk;
    };
    struct Case {
        const char* name;
        DiskDescription disk;
        // Empty when the disk must not be reported at all.
        std::optional<USBMonitor::Report> report;
    };
    // Missing values are not treated alike: no whole flag rejects the disk, while an unknown
    // internal flag still lets it through.
    const std::vector<Case> cases{
        {"usb stick", usbStick(), USBMonitor::Report{"USB drive plugged in", "“SanDisk Cruzer Blade” · 32 GB"}},
        {"another protocol without vendor",
         with([](DiskDescription& d) { d.deviceProtocol = "Thunderbolt"; d.deviceVendor.reset(); d.deviceModel = "T7"; d.mediaSize = 1'000'204'886'016; }),
         USBMonitor::Report{"External drive connected", "“T7” · 1 TB"}},
        {"vendor of blanks", with([](DiskDescription& d) { d.deviceVendor = "   \t "; }),
         USBMonitor::Report{"USB drive plugged in", "“Cruzer Blade” · 32 GB"}},
        {"a line break is not trimmed", with([](DiskDescription& d) { d.deviceVendor = "\nAcme"; d.deviceModel.reset(); }),
         USBMonitor::Report{"USB drive plugged in", "“\nAcme” · 32 GB"}},
        {"no names", with([](DiskDescription& d) { d.deviceVendor.reset(); d.deviceModel = " "; }),
         USBMonitor::Report{"USB drive plugged in", "“Unnamed drive” · 32 GB"}},
        {"no size", with([](DiskDescription& d) { d.mediaSize.reset(); }),
         USBMonitor::Report{"USB drive plugged in", "“SanDisk Cruzer Blade”"}},
        {"no protocol", with([](DiskDescription& d) { d.deviceProtocol.reset(); }),
         USBMonitor::Report{"External drive connected", "“SanDisk Cruzer Blade” · 32 GB"}},
        {"protocol case matters", with([](DiskDescription& d) { d.deviceProtocol = "usb"; }),
         USBMonitor::Report{"External drive connected", "“SanDisk Cruzer Blade” · 32 GB"}},
        {"partition", with([](DiskDescription& d) { d.mediaWhole = false; }), std::nullopt},
        {"no whole flag", with([](DiskDescription& d) { d.mediaWhole.reset(); }), std::nullopt},
        {"internal", with([](DiskDescription& d) { d.deviceInternal = true; }), std::nullopt},
        {"internal unknown", with([](DiskDescription& d) { d.deviceInternal.reset(); }),
         USBMonitor::Report{"USB drive plugged in", "“SanDisk Cruzer Blade” · 32 GB"}},
        {"virtual interface", with([](DiskDescription& d) { d.deviceProtocol = "Virtual Interface"; }), std::nullopt},
        {"disk image", with([](DiskDescription& d) { d.deviceModel = " Disk Image "; }), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(USBMonitor::describe(c.disk), c.report);
    }
}
