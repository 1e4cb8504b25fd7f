/*
 * Watches keyboards and pointing devices through their event nodes and remembers when each type of
 * input last happened. open() scans the nodes, describe() picks the useful devices from sysfs, and
 * a notifier on each opened node calls readFrom() when data arrives. readFrom() sorts events into
 * input types, note() stamps them in lastEvent_, which all devices share, and the handler is told
 * which device was used. close() drops the handler along with the stamps, so it has to be set
 * again before the next use.
 */
#include "platform/linux/EvdevInputSource.h"

#include "platform/linux/SysfsFile.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <linux/input.h>
#include <unistd.h>
#include <vector>

namespace kv {

namespace {

// A capability bitmap of sysfs ("120013" or "ffff 0 fffffffe"): hex words, most significant first,
// each as wide as a long.
struct Bits {
    // Least significant word first, the reverse of the text, so that a bit number leads straight
    // to its word.
    std::vector<unsigned long long> words;
    static Bits parse(const std::optional<QString>& text) {
        Bits b;
        // A missing attribute gives no words, and has() then answers false for every bit.
        if (!text) return b;
        const QStringList parts = text->simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (auto it = parts.crbegin(); it != parts.crend(); ++it) b.words.push_back(it->toULongLong(nullptr, 16));
        return b;
    }
    // "120013" has bits 0, 1, 4, 17 and 20 set, so EV_KEY (1) is present and EV_REL (2) is not.
    // With 64-bit longs BTN_LEFT (272) is bit 16 of words[4].
    bool has(unsigned bit) const {
        constexpr unsigned width = sizeof(long) * 8;
        const unsigned w = bit / width;
        return w < words.size() && (words[w] >> (bit % width)) & 1ULL;
    }
};

// Other buses give no transport, though describe() may still mark their devices as built in.
std::optional<QString> transportOf(unsigned bus) {
    switch (bus) {
    case BUS_USB: return QStringLiteral("USB");
    case BUS_BLUETOOTH: return QStringLiteral("Bluetooth");
    case BUS_I2C: return QStringLiteral("I2C");
    case BUS_SPI: return QStringLiteral("SPI");
    default: return std::nullopt;
    }
}

} // namespace

struct EvdevInputSource::Open {
    int fd = -1;
    InputDevice device;
    std::unique_ptr<QSocketNotifier> notifier;
    // Which buttons are held, so that motion can be told apart from dragging.
    bool left = false, right = false, other = false;
    ~Open() {
        // The notifier must go before the descriptor is closed, or it would go on watching a
        // number that is no longer ours.
        notifier.reset();
        if (fd >= 0) ::close(fd);
    }
};

EvdevInputSource::EvdevInputSource(QString devRoot, QString sysRoot, Clock& clock, std::function<bool()> accessProbe,
                                   bool watchHotplug)
    : devRoot_(std::move(devRoot)),
      sysRoot_(std::move(sysRoot)),
      clock_(clock),
      accessProbe_(std::move(accessProbe)),
      watchHotplug_(watchHotplug) {}

EvdevInputSource::~EvdevInputSource() { close(); }

// A probe given to the constructor replaces the check. Otherwise a single unreadable node is
// enough to refuse, and so is having no event nodes.
bool EvdevInputSource::checkAccess() {
    if (accessProbe_) return accessProbe_();
    const QString folder = devRoot_ + QStringLiteral("/input");
    const QStringList nodes = sortedEntries(folder, QStringLiteral("event"));
    if (nodes.isEmpty()) return false;
    for (const QString& node : nodes)
        if (::access(QFile::encodeName(folder + QLatin1Char('/') + node).constData(), R_OK) != 0) return false;
    return true;
}

std::optional<InputDevice> EvdevInputSource::describe(const QString& node) const {
    const QString dev = sysRoot_ + QStringLiteral("/class/input/") + node + QStringLiteral("/device");
    const Bits ev = Bits::parse(readSysfsText(dev + QStringLiteral("/capabilities/ev")));
    const Bits key = Bits::parse(readSysfsText(dev + QStringLiteral("/capabilities/key")));
    const Bits rel = Bits::parse(readSysfsText(dev + QStringLiteral("/capabilities/rel")));
    const Bits abs = Bits::parse(readSysfsText(dev + QStringLiteral("/capabilities/abs")));
    // Many devices with a few buttons report EV_KEY, so a keyboard must have letters, space and
    // enter.
    const bool keyboard = ev.has(EV_KEY) && key.has(KEY_A) && key.has(KEY_Z) && key.has(KEY_SPACE) && key.has(KEY_ENTER);
    const bool relPointer = ev.has(EV_REL) && rel.has(REL_X) && rel.has(REL_Y);
    // Position axes alone are not enough, as joysticks and motion sensors have them too; a touch,
    // finger or left button must come with them.
    const bool absPointer = ev.has(EV_ABS) && abs.has(ABS_X) && abs.has(ABS_Y) &&
                            (key.has(BTN_TOUCH) || key.has(BTN_LEFT) || key.has(BTN_TOOL_FINGER));
    if (!keyboard && !relPointer && !absPointer) return std::nullopt;

    InputDevice d;
    d.keyboard = keyboard;
    d.product = readSysfsText(dev + QStringLiteral("/name"));
    bool ok = false;
    // The text is hexadecimal: "0011" is 17, BUS_I8042. A missing or malformed value clears `ok`,
    // and transport and builtIn keep their defaults.
    const unsigned bus = readSysfsText(dev + QStringLiteral("/id/bustype")).value_or(QString()).toUInt(&ok, 16);
    if (ok) {
        d.transport = transportOf(bus);
        // The keyboard controller, the host's own bus and RMI4 (touchpads on the SMBus) carry the
        // machine's built-in devices.
        if (bus == BUS_I8042 || bus == BUS_HOST || bus == BUS_RMI) d.builtIn = true;
    }
    // Identity: the node together with what the device says of itself, so that a node number
    // reused by another device names another device.
    d.id = node + QLatin1Char('|') + d.product.value_or(QString()) + QLatin1Char('|') +
           readSysfsText(dev + QStringLiteral("/phys")).value_or(QString()) + QLatin1Char('|') +
           readSysfsText(dev + QStringLiteral("/uniq")).value_or(QString());
    return d;
}

void EvdevInputSource::open() {
    if (open_) return;
    open_ = true;
    scan();
    if (watchHotplug_)
        hotplug_.start("input", [this](const UdevEvent& e) {
            if (e.action == "add") scan();
        });
}

// Clearing the nodes destroys each Open, which removes its notifier and closes its descriptor.
void EvdevInputSource::close() {
    hotplug_.stop();
    nodes_.clear();
    lastEvent_.clear();
    handler_ = nullptr;
    open_ = false;
}

void EvdevInputSource::setDeviceHandler(std::function<void(const InputDevice&)> handler) { handler_ = std::move(handler); }

QStringList EvdevInputSource::openNodes() const {
    QStringList names;
    for (const auto& [name, o] : nodes_) names << name;
    return names;
}

void EvdevInputSource::scan() {
    const QString folder = devRoot_ + QStringLiteral("/input");
    for (const QString& node : sortedEntries(folder, QStringLiteral("event"))) {
        // Keeps a node from being opened twice, which makes repeated scans harmless to the devices
        // already watched.
        if (nodes_.count(node)) continue;
        std::optional<InputDevice> device = describe(node);
        if (!device) continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + node);
        // Non-blocking, because readFrom() reads until nothing is left and would otherwise hang
        // the event loop.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // A node that cannot be opened is left out and tried again at the next scan.
        if (fd < 0) continue;
        auto o = std::make_unique<Open>();
        o->fd = fd;
        o->device = std::move(*device);
        o->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        // The notifier is its own context object, so the connection ends with it. The node name is
        // captured by value and looked up on each call, not held as a pointer to the Open.
        QObject::connect(o->notifier.get(), &QSocketNotifier::activated, o->notifier.get(),
                         [this, node] { readFrom(node); });
        nodes_.emplace(node, std::move(o));
    }
}

void EvdevInputSource::note(InputEventType type) { lastEvent_[type] = clock_.uptime(); }

// Drains the node and stamps each event's type, then calls the handler at most once, however many
// events were waiting. Releases alone do not count as input.
void EvdevInputSource::readFrom(const QString& node) {
    auto it = nodes_.find(node);
    if (it == nodes_.end()) return;
    Open& o = *it->second;
    bool input = false;
    input_event events[64];
    for (;;) {
        const ssize_t n = ::read(o.fd, events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) { // end of file or the device went away
            o.notifier->setEnabled(false);
            // This runs inside the notifier's own signal, so the notifier may not be deleted here;
            // releasing it also keeps ~Open() from doing so.
            o.notifier.release()->deleteLater();
            // Copied because erasing the node destroys `o`, and the handler still needs the
            // device.
            const InputDevice device = o.device;
            nodes_.erase(it);
            if (input && handler_) handler_(device);
            return;
        }
        const std::size_t count = std::size_t(n) / sizeof(input_event);
        for (std::size_t i = 0; i < count; ++i) {
            const input_event& e = events[i];
            // evdev sends 0 for release, 1 for press and 2 for auto-repeat; a repeat therefore
            // leaves a button held but is not stamped as a new press.
            const bool press = e.value != 0;
            if (e.type == EV_KEY) {
                if (e.code == BTN_LEFT) {
                    o.left = press;
                    if (e.value == 1) note(InputEventType::leftMouseDown), input = true;
                } else if (e.code == BTN_RIGHT) {
                    o.right = press;
                    if (e.value == 1) note(InputEventType::rightMouseDown), input = true;
                } else if (e.code >= BTN_MIDDLE && e.code <= BTN_TASK) {
                    o.other = press;
                    if (e.value == 1) note(InputEventType::otherMouseDown), input = true;
                } else if (e.code >= BTN_DIGI && e.code <= BTN_TOOL_QUADTAP) {
                    if (e.value == 1) note(InputEventType::mouseMoved), input = true; // a touch on the pad
                } else if ((e.code < BTN_MISC || e.code >= KEY_OK) && e.value >= 1) {
                    note(InputEventType::keyDown); // presses and auto-repeats
                    input = true;
                }
            } else if (e.type == EV_REL) {
                if (e.code == REL_X || e.code == REL_Y) {
                    // With several buttons held, left goes before right and right before the
                    // others.
                    note(o.left ? InputEventType::leftMouseDragged
                         : o.right ? InputEventType::rightMouseDragged
                         : o.other ? InputEventType::otherMouseDragged
                                   : InputEventType::mouseMoved);
                    input = true;
                } else if (e.code == REL_WHEEL || e.code == REL_HWHEEL || e.code == REL_WHEEL_HI_RES ||
                           e.code == REL_HWHEEL_HI_RES) {
                    note(InputEventType::scrollWheel);
                    input = true;
                }
            } else if (e.type == EV_ABS) {
                if (e.code == ABS_X || e.code == ABS_Y || e.code == ABS_MT_POSITION_X || e.code == ABS_MT_POSITION_Y) {
                    // Absolute devices only tell left dragging from plain movement; the other
                    // buttons are not consulted.
                    note(o.left ? InputEventType::leftMouseDragged : InputEventType::mouseMoved);
                    input = true;
                }
            }
        }
    }
    if (input && handler_) handler_(o.device);
}

// A type not seen since open() gives infinity, so it compares as longer ago than any limit.
double EvdevInputSource::secondsSinceLastEvent(InputEventType type) {
    auto it = lastEvent_.find(type);
    if (it == lastEvent_.end()) return std::numeric_limits<double>::infinity();
    return std::chrono::duration<double>(clock_.uptime() - it->second).count();
}

} // namespace kv
