/*
 * Turns disks announced by a disk source into a title and a detail text for the onDisk callback.
 * Starting opens a quiet period during which announcements are dropped; after it, each one goes
 * through describe(), which either rejects the disk or words the report. The moment the quiet
 * period ends also serves as the gate: while it is unset, nothing is passed on.
 */
#include "sources/USBMonitor.h"

#include "records/ByteCount.h"

#include <QStringList>
#include "platform/linux/UdevDiskSource.h"

namespace kv {

namespace {

constexpr double kQuietSeconds = 3.0;

// Blanks and tabs count as white space here; line breaks do not.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// A string of blanks alone gives an empty one: the first loop runs to the end and leaves the
// second nothing to do.
QString trimBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s.at(from))) ++from;
    while (to > from && isBlank(s.at(to - 1))) --to;
    return s.mid(from, to - from);
}

} // namespace

USBMonitor::USBMonitor(std::unique_ptr<DiskSource> source, Clock& clock)
    : source_(source ? std::move(source) : std::make_unique<UdevDiskSource>()), clock_(clock) {}

USBMonitor::~USBMonitor() { stop(); }

void USBMonitor::start() {
    stop();
    // Disks the source announces from within this call are dropped, because readyAt_ is set only
    // after it succeeds. If it fails, the monitor stays stopped.
    if (!source_->start([this](const std::optional<DiskDescription>& disk) { appeared(disk); })) return;
    running_ = true;
    readyAt_ = clock_.uptime() + seconds(kQuietSeconds);
}

void USBMonitor::stop() {
    if (running_) source_->stop();
    running_ = false;
    readyAt_.reset();
}

void USBMonitor::appeared(const std::optional<DiskDescription>& disk) {
    // The comparison is strict: a disk seen exactly at readyAt_ is still dropped.
    if (!readyAt_ || clock_.uptime() <= *readyAt_) return;
    if (!disk) return;
    const std::optional<Report> report = describe(*disk);
    if (report && onDisk) onDisk(report->title, report->detail);
}

std::optional<USBMonitor::Report> USBMonitor::describe(const DiskDescription& disk) {
    // The two tests lean opposite ways: a disk must be marked whole to go on, but only one marked
    // internal is rejected, so a disk without that mark counts as external.
    if (disk.mediaWhole != true) return std::nullopt;
    if (disk.deviceInternal == true) return std::nullopt;
    const QString protocol = disk.deviceProtocol.value_or(QString());
    const QString model = trimBlanks(disk.deviceModel.value_or(QString()));
    const QString vendor = trimBlanks(disk.deviceVendor.value_or(QString()));
    if (protocol == QLatin1String("Virtual Interface") || model == QLatin1String("Disk Image")) return std::nullopt;
    // Joining only the parts that hold text avoids a stray space: "Acme " and "Disk 2" give "Acme
    // Disk 2", and a missing vendor gives just "Disk 2".
    QStringList parts;
    if (!vendor.isEmpty()) parts << vendor;
    if (!model.isEmpty()) parts << model;
    QString name = parts.join(QLatin1Char(' '));
    if (name.isEmpty()) name = QStringLiteral("Unnamed drive");
    QString detail = QStringLiteral("“") + name + QStringLiteral("”");
    if (disk.mediaSize) detail += QStringLiteral(" · ") + formatByteCount(*disk.mediaSize);
    const QString title = protocol == QLatin1String("USB") ? QStringLiteral("USB drive plugged in")
                                                           : QStringLiteral("External drive connected");
    return Report{title, detail};
}

} // namespace kv
