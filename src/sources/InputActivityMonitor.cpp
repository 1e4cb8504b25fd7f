/*
 * Combines two views of input: a timer polls idle times to learn when a keyboard or pointer was
 * last used, and a device handler, set only when access is granted, notes which device it was.
 * Each poll turns an idle time into an event date, drops dates before the start or already
 * reported, and looks for a device noted close to that date. Without one the report carries a
 * general label. Both maps are keyed by device kind and emptied by stop(), which start() calls
 * first.
 */
#include "sources/InputActivityMonitor.h"

#include "platform/linux/EvdevInputSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

namespace {

constexpr double kThrottleSeconds = 0.25;
constexpr double kMinGapSeconds = 0.05;
constexpr double kLabelWindowSeconds = 0.8;

} // namespace

const std::array<InputEventType, 8> InputActivityMonitor::pointerTypes{
    InputEventType::mouseMoved,       InputEventType::leftMouseDown,     InputEventType::rightMouseDown,
    InputEventType::otherMouseDown,   InputEventType::leftMouseDragged,  InputEventType::rightMouseDragged,
    InputEventType::otherMouseDragged, InputEventType::scrollWheel};

InputActivityMonitor::InputActivityMonitor(std::unique_ptr<InputSource> source, Clock& clock, Scheduler& scheduler)
    : source_(source ? std::move(source) : std::make_unique<EvdevInputSource>()),
      clock_(clock),
      scheduler_(scheduler),
      timer_(&scheduler),
      started_(clock.now()) {}

InputActivityMonitor::~InputActivityMonitor() { stop(); }

void InputActivityMonitor::start() {
    stop();
    // The earliest date that may be reported, so input made before this start stays out.
    started_ = clock_.now();
    source_->open();
    if (source_->checkAccess()) openHID();
    timer_.reset(scheduler_.every(seconds(2.0), [this] { poll(); }, nullptr, seconds(0.3)));
}

void InputActivityMonitor::stop() {
    timer_.cancel();
    source_->close(); // also drops the device handler
    watching_ = false;
    lastInput_.clear();
    lastReported_.clear();
}

void InputActivityMonitor::openHID() {
    source_->setDeviceHandler([this](const InputDevice& device) { noteInput(device); });
    watching_ = true;
}

void InputActivityMonitor::noteInput(const InputDevice& device) {
    const Date now = clock_.now();
    const DeviceKind kind = device.keyboard ? DeviceKind::keyboard : DeviceKind::pointer;
    auto it = lastInput_.find(kind);
    if (it != lastInput_.end() && it->second.device.id == device.id) {
        if (secondsBetween(it->second.at, now) < kThrottleSeconds) return;
        it->second.at = now;
        return;
    }
    lastInput_[kind] = LastInput{device, label(device, kind), now};
}

void InputActivityMonitor::poll() {
    const double keyIdle = source_->secondsSinceLastEvent(InputEventType::keyDown);
    // Stays infinite when no pointer type has a finite idle time, and report() then drops it.
    double pointerIdle = std::numeric_limits<double>::infinity();
    for (InputEventType t : pointerTypes) pointerIdle = std::min(pointerIdle, source_->secondsSinceLastEvent(t));
    report(DeviceKind::keyboard, keyIdle, QStringLiteral("Keyboard"));
    report(DeviceKind::pointer, pointerIdle, QStringLiteral("Mouse or trackpad"));
}

void InputActivityMonitor::report(DeviceKind kind, double idle, const QString& fallback) {
    if (!std::isfinite(idle)) return;
    const Date now = clock_.now();
    // An input before the start is never reported; checking this on the idle time first also keeps
    // the conversion below in range for any idle time.
    if (idle > secondsBetween(started_, now)) return;
    // A negative idle time would put the event in the future; the lower bound keeps its conversion
    // in range too.
    const Date eventDate = now - seconds(std::max(idle, -1e6));
    auto prev = lastReported_.find(kind);
    const Date previous = prev != lastReported_.end() ? prev->second : started_ - seconds(0.1);
    // Later polls find the same input again: idle 1 s at 11 s and idle 3 s at 13 s both give 10 s.
    // The gap absorbs small differences between such results.
    if (eventDate < started_ || !(secondsBetween(previous, eventDate) > kMinGapSeconds)) return;
    lastReported_[kind] = eventDate;
    QString text = fallback;
    auto last = lastInput_.find(kind);
    // The window must stay wider than the 0.25 s throttle, as the noted time can lag behind the
    // real input by that much.
    if (last != lastInput_.end() && std::abs(secondsBetween(last->second.at, eventDate)) < kLabelWindowSeconds)
        text = last->second.label;
    if (onActivity) onActivity(kind, text, eventDate);
}

QString InputActivityMonitor::label(const InputDevice& device, DeviceKind kind) {
    const bool keyboard = kind == DeviceKind::keyboard;
    const QString product = device.product.value_or(QString()).trimmed();
    const QString transport = device.transport.value_or(QString());
    static const QStringList internalTransports{QStringLiteral("SPI"), QStringLiteral("FIFO"), QStringLiteral("I2C"),
                                                QStringLiteral("iAP")};
    if (device.builtIn == true || internalTransports.contains(transport))
        return keyboard ? QStringLiteral("Built-in keyboard") : QStringLiteral("Built-in trackpad");
    QString name = !product.isEmpty() ? product
                   : keyboard         ? QStringLiteral("External keyboard")
                                      : QStringLiteral("External mouse");
    // Any transport containing "Bluetooth", in any case, is shortened to that word; an empty one
    // adds no suffix.
    const QString shown =
        transport.contains(QLatin1String("Bluetooth"), Qt::CaseInsensitive) ? QStringLiteral("Bluetooth") : transport;
    if (!shown.isEmpty()) name += QStringLiteral(" · ") + shown;
    return name;
}

} // namespace kv
