#pragma once
// Whether a sound server's output is the machine's own (speakers or headphone jack).
#include <QString>

namespace kv {

// What the sound server tells of one output (sink).
struct OutputTraits {
    QString name;       // the sink's name
    QString activePort; // name of its active port
    QString formFactor; // "device.form_factor": "internal", "headset", "speaker", ...
    QString bus;        // "device.bus": "pci", "platform", "usb", "bluetooth", ...
    QString api;        // "device.api": "alsa", "bluez", ...
    QString profile;    // "device.profile.name"
};

// Built in: an internal form factor, or a card on the PCI or platform bus; never a digital
// output to a display or receiver (HDMI, DisplayPort, S/PDIF), and never Bluetooth.
bool isBuiltInOutput(const OutputTraits& output);

} // namespace kv
