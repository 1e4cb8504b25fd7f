/*
 * Polls the lid and reports a finished movement as a pair of angles, or, on a tick without an
 * angle reading, a change of the clamshell state. A movement begins when the angle leaves the last
 * resting value by 5 degrees and ends once it has held still for over 1.5 s. start() takes the
 * first readings as the baseline, so they cause no report.
 */
#include "sources/LidMonitor.h"

#include "platform/linux/LinuxLidSource.h"

#include <array>
#include <cstdlib>

namespace kv {

namespace {

constexpr int kMoveDegrees = 5;
constexpr double kStillSeconds = 1.5;
constexpr std::uint8_t kAngleReport = 1;

} // namespace

LidMonitor::LidMonitor(std::unique_ptr<LidSource> source, Clock& clock, Scheduler& scheduler)
    : source_(source ? std::move(source) : std::make_unique<LinuxLidSource>()),
      clock_(clock),
      scheduler_(scheduler),
      timer_(&scheduler),
      lastChange_(clock.uptime()) {}

LidMonitor::~LidMonitor() { stop(); }

void LidMonitor::start() {
    stop();
    source_->openSensor();
    const std::optional<int> angle = readAngle();
    stable_ = angle;
    last_ = angle;
    hasAngleSensor_ = angle.has_value();
    clamshell_ = source_->clamshellClosed();
    auto poll = [this] { tick(); };
    timer_.reset(hasAngleSensor_ ? scheduler_.every(seconds(1.0), poll, nullptr, seconds(0.25))
                                 : scheduler_.every(seconds(2.0), poll, nullptr, seconds(0.5)));
}

void LidMonitor::stop() {
    timer_.cancel();
    source_->closeSensor();
    moveFrom_.reset();
}

std::optional<int> LidMonitor::readAngle() {
    std::array<std::uint8_t, 8> buf{};
    const int n = source_->readFeatureReport(kAngleReport, buf.data(), buf.size());
    if (n < 3) return std::nullopt;
    // Low byte first: 44 and 1 give 44 + 256 = 300. Values above 360 count as no reading.
    const int angle = buf[1] + 256 * buf[2];
    if (angle > 360) return std::nullopt;
    return angle;
}

void LidMonitor::tick() {
    const std::optional<int> reading = readAngle();
    if (!reading) {
        last_.reset();
        moveFrom_.reset();
        const std::optional<bool> closed = source_->clamshellClosed();
        const std::optional<bool> before = clamshell_;
        clamshell_ = closed;
        // Both states must be known, so going from unknown to closed is not reported.
        if (closed && before && *closed != *before) {
            if (*closed)
                report(QStringLiteral("Lid closed"), QStringLiteral("Lid shut"));
            else
                report(QStringLiteral("Lid opened"), QStringLiteral("Lid lifted"));
        }
        return;
    }
    const int a = *reading;
    hasAngleSensor_ = true;
    // The first angle after a gap becomes the new baseline, so a change during the gap isn't
    // reported as a movement.
    if (!last_) {
        last_ = a;
        stable_ = a;
        return;
    }
    if (!moveFrom_) {
        // The resting angle stays put during small changes, so slow drift adds up: from 100,
        // readings of 102 and 104 do nothing, and 105 starts a movement.
        if (stable_ && std::abs(a - *stable_) >= kMoveDegrees) {
            moveFrom_ = stable_;
            lastChange_ = clock_.uptime();
        }
    } else if (a != *last_) {
        lastChange_ = clock_.uptime();
    }
    last_ = a;
    if (!moveFrom_) return;
    if (clock_.uptime() - lastChange_ <= seconds(kStillSeconds)) return;
    const int from = *moveFrom_;
    moveFrom_.reset();
    stable_ = a;
    // A lid that came back to within 5 degrees of where it began is not reported, though its new
    // angle becomes the resting one.
    if (std::abs(a - from) >= kMoveDegrees)
        report(QStringLiteral("Lid moved"),
               QString::number(from) + QStringLiteral("° → ") + QString::number(a) + QStringLiteral("°"));
}

void LidMonitor::report(const QString& title, const QString& detail) {
    if (onEvent) onEvent(title, detail);
}

} // namespace kv
