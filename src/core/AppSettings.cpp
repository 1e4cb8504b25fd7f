#include "core/AppSettings.h"

#include "core/TildePath.h"
#include "platform/DefaultsStore.h"

#include <QDir>
#include <QPointer>

#include <cmath>
#include <optional>

namespace kv {

namespace {

// Conversions from a stored value are exact: anything that does not convert gives no value, and the
// caller falls back to the default. Booleans, numbers, strings and dates never stand in for each other,
// except that a stored number 0 or 1 reads as a Boolean.

std::optional<bool> readBool(const DefaultValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    if (const std::int64_t* n = std::get_if<std::int64_t>(&v)) {
        if (*n == 0 || *n == 1) return *n == 1;
    }
    if (const double* d = std::get_if<double>(&v)) {
        if (*d == 0.0 || *d == 1.0) return *d == 1.0;
    }
    return std::nullopt;
}

// A whole number that fits the property; a fractional or non-finite double does not.
std::optional<qint64> readWholeNumber(const DefaultValue& v) {
    if (const std::int64_t* n = std::get_if<std::int64_t>(&v)) return *n;
    if (const double* d = std::get_if<double>(&v)) {
        // The range test comes first so that no out-of-range value reaches the conversion.
        if (*d >= -0x1p63 && *d < 0x1p63 && std::trunc(*d) == *d) return static_cast<qint64>(*d);
    }
    return std::nullopt;
}

// Any finite stored number.
std::optional<double> readNumber(const DefaultValue& v) {
    if (const double* d = std::get_if<double>(&v)) {
        if (std::isfinite(*d)) return *d;
        return std::nullopt;
    }
    if (const std::int64_t* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
    return std::nullopt;
}

std::optional<QString> readString(const DefaultValue& v) {
    if (const QString* s = std::get_if<QString>(&v)) return *s;
    return std::nullopt;
}

// Any of the four durations, `hidden` included (muted apps may hide the pill altogether).
std::optional<PillDuration> readPillDuration(const DefaultValue& v) {
    const auto s = readString(v);
    return s ? pillDurationFromString(*s) : std::nullopt;
}

// Apps that are not muted always get a pill: a stored "hidden" does not convert.
std::optional<PillDuration> readVisiblePillDuration(const DefaultValue& v) {
    const auto d = readPillDuration(v);
    return d == PillDuration::hidden ? std::nullopt : d;
}

DefaultValue stored(bool v) { return v; }
DefaultValue stored(qint64 v) { return std::int64_t(v); }
DefaultValue stored(double v) { return v; }
DefaultValue stored(const QString& v) { return v; }
DefaultValue stored(PillDuration v) { return toString(v); }

} // namespace

QString AppSettings::fileNoticeText(const UnreadableDefaults& file, const QString& home) {
    const QString lead = QStringLiteral("The settings file could not be read, so every setting is back to its default.");
    if (file.copy.isEmpty())
        return lead + QStringLiteral(" The file is ") + abbreviateHome(file.path, home) + QLatin1Char('.');
    return lead + QStringLiteral(" The file was moved to ") + abbreviateHome(file.copy, home) + QLatin1Char('.');
}

QString AppSettings::saveNoticeText(const QString& file, const QString& home) {
    return QStringLiteral("Changes to the settings cannot be saved to ") + abbreviateHome(file, home)
         + QStringLiteral(", so they last only until Kestravine quits.");
}

AppSettings::AppSettings(DefaultsStore& store, QObject* parent) : QObject(parent), store_(store) {
    if (const auto file = store_.unreadable()) unreadableFile_ = fileNoticeText(*file, QDir::homePath());
    // Told from the start when the file's folder cannot be written, and from the first failed write
    // otherwise.
    QPointer<AppSettings> self(this);
    store_.onUnsavableChanged = [self](const QString& file) {
        if (self) self->setUnsavable(file);
    };
    if (const QString file = store_.unsavable(); !file.isEmpty())
        saveNotice_ = saveNoticeText(file, QDir::homePath());
    // Each field keeps its default unless the stored value converts exactly.
    const auto load = [this](auto& field, const char* key, auto read) {
        if (auto v = read(store_.value(QLatin1String(key)))) field = *v;
    };
    load(alertMic_, "alertMic", readBool);
    load(alertCamera_, "alertCamera", readBool);
    load(alertLocation_, "alertLocation", readBool);
    load(alertScreen_, "alertScreen", readBool);
    load(floatingPill_, "floatingPill", readBool);
    load(mutedPillDuration_, "mutedPillDuration", readPillDuration);
    load(unmutedPillDuration_, "unmutedPillDuration", readVisiblePillDuration);
    load(watchHomeForCaptures_, "watchHomeForCaptures", readBool);
    load(screenshotFolder_, "screenshotFolder", readString);
    load(screenshotAlerts_, "screenshotAlerts", readBool);
    load(awayMode_, "awayMode", readBool);
    load(trackLid_, "trackLid", readBool);
    load(trackKeyboard_, "trackKeyboard", readBool);
    load(trackPointer_, "trackPointer", readBool);
    load(trackPower_, "trackPower", readBool);
    load(trackUSB_, "trackUSB", readBool);
    load(speakerGuard_, "speakerGuard", readBool);
    load(hideIcon_, "hideIcon", readBool);
    load(historyDays_, "historyDays", readWholeNumber);
    load(frost_, "frost", readNumber);
    load(checkForUpdatesAutomatically_, "checkForUpdatesAutomatically", readBool);
    loadPruneHold();
    fileNotice_ = currentFileNotice();
}

AppSettings::~AppSettings() { store_.onUnsavableChanged = nullptr; }

void AppSettings::setUnsavable(const QString& file) {
    saveNotice_ = file.isEmpty() ? std::nullopt : std::optional<QString>(saveNoticeText(file, QDir::homePath()));
    emit saveNoticeChanged(saveNotice_);
}

std::optional<QString> AppSettings::currentFileNotice() const {
    if (!unreadableFile_ || !pruneHeld_) return unreadableFile_;
    return *unreadableFile_ + QLatin1Char(' ') + kPruneHoldText;
}

void AppSettings::setFileNotice(std::optional<QString> notice) {
    fileNotice_ = std::move(notice);
    emit fileNoticeChanged(fileNotice_);
}

void AppSettings::loadPruneHold() {
    const QString key = QStringLiteral("historyDays");
    const bool lengthRead = readWholeNumber(store_.value(key)).has_value();
    if (lengthRead) {
        pruneHeld_ = false;
    } else if (store_.unreadable()) {
        pruneHeld_ = true;
        holdCause_ = HoldCause::fileUnreadable;
    } else if (store_.holdsUndecoded(key) || store_.contains(key)) {
        // The history length is there but could not be read.
        pruneHeld_ = true;
        holdCause_ = HoldCause::lengthUnreadable;
    } else {
        // No history length stored: the default is the user's unless an earlier start held it. The
        // copy of the unreadable file it found counts as much as the mark that start wrote: on a full
        // disk the mark may never have been written, while moving the file aside needed no room.
        pruneHeld_ = readBool(store_.value(kPruneHoldKey)).value_or(false) || store_.holdsRecoveryCopy();
        holdCause_ = HoldCause::earlierStart;
    }
    const bool marked = store_.contains(kPruneHoldKey);
    if (pruneHeld_ && !marked) {
        store_.setValue(kPruneHoldKey, true);
        // Written now: a start cut short must not leave a later start to prune as a fresh install.
        // A write that fails is told by the store; the hold then rests on the copy kept aside.
        store_.flush();
    } else if (!pruneHeld_ && marked) {
        store_.remove(kPruneHoldKey);
    }
}

std::optional<QString> AppSettings::pruneHoldNotice() const {
    if (!pruneHeld_) return std::nullopt;
    QString why;
    switch (holdCause_) {
    case HoldCause::fileUnreadable:
        why = QStringLiteral("The settings file could not be read, so the history length chosen is not known.");
        break;
    case HoldCause::lengthUnreadable:
        why = QStringLiteral("The history length in the settings file could not be read.");
        break;
    case HoldCause::earlierStart:
        why = QStringLiteral("The settings file could not be read at an earlier start, so the history length "
                             "chosen is not known.");
        break;
    }
    return why + QLatin1Char(' ') + kPruneHoldText;
}

template <typename T, typename Signal>
void AppSettings::assign(T& field, T value, const QString& key, Signal changed) {
    field = value;
    emit(this->*changed)(value);
    // A subscriber may have assigned again meanwhile; the key gets what the property holds now.
    store_.setValue(key, stored(field));
}

void AppSettings::setAlertMic(bool value) { assign(alertMic_, value, QStringLiteral("alertMic"), &AppSettings::alertMicChanged); }
void AppSettings::setAlertCamera(bool value) { assign(alertCamera_, value, QStringLiteral("alertCamera"), &AppSettings::alertCameraChanged); }
void AppSettings::setAlertLocation(bool value) { assign(alertLocation_, value, QStringLiteral("alertLocation"), &AppSettings::alertLocationChanged); }
void AppSettings::setAlertScreen(bool value) { assign(alertScreen_, value, QStringLiteral("alertScreen"), &AppSettings::alertScreenChanged); }
void AppSettings::setFloatingPill(bool value) { assign(floatingPill_, value, QStringLiteral("floatingPill"), &AppSettings::floatingPillChanged); }
void AppSettings::setMutedPillDuration(PillDuration value) { assign(mutedPillDuration_, value, QStringLiteral("mutedPillDuration"), &AppSettings::mutedPillDurationChanged); }
void AppSettings::setUnmutedPillDuration(PillDuration value) { assign(unmutedPillDuration_, value, QStringLiteral("unmutedPillDuration"), &AppSettings::unmutedPillDurationChanged); }
void AppSettings::setWatchHomeForCaptures(bool value) { assign(watchHomeForCaptures_, value, QStringLiteral("watchHomeForCaptures"), &AppSettings::watchHomeForCapturesChanged); }
void AppSettings::setScreenshotFolder(const QString& value) { assign(screenshotFolder_, value, QStringLiteral("screenshotFolder"), &AppSettings::screenshotFolderChanged); }
void AppSettings::setScreenshotAlerts(bool value) { assign(screenshotAlerts_, value, QStringLiteral("screenshotAlerts"), &AppSettings::screenshotAlertsChanged); }
void AppSettings::setAwayMode(bool value) { assign(awayMode_, value, QStringLiteral("awayMode"), &AppSettings::awayModeChanged); }
void AppSettings::setTrackLid(bool value) { assign(trackLid_, value, QStringLiteral("trackLid"), &AppSettings::trackLidChanged); }
void AppSettings::setTrackKeyboard(bool value) { assign(trackKeyboard_, value, QStringLiteral("trackKeyboard"), &AppSettings::trackKeyboardChanged); }
void AppSettings::setTrackPointer(bool value) { assign(trackPointer_, value, QStringLiteral("trackPointer"), &AppSettings::trackPointerChanged); }
void AppSettings::setTrackPower(bool value) { assign(trackPower_, value, QStringLiteral("trackPower"), &AppSettings::trackPowerChanged); }
void AppSettings::setTrackUSB(bool value) { assign(trackUSB_, value, QStringLiteral("trackUSB"), &AppSettings::trackUSBChanged); }
void AppSettings::setSpeakerGuard(bool value) { assign(speakerGuard_, value, QStringLiteral("speakerGuard"), &AppSettings::speakerGuardChanged); }
void AppSettings::setHideIcon(bool value) { assign(hideIcon_, value, QStringLiteral("hideIcon"), &AppSettings::hideIconChanged); }
void AppSettings::setHistoryDays(qint64 value) {
    // A length the user sets is one they chose: pruning goes on from here.
    if (pruneHeld_) {
        pruneHeld_ = false;
        store_.remove(kPruneHoldKey);
        emit pruneHeldChanged(false);
        setFileNotice(currentFileNotice());
    }
    assign(historyDays_, value, QStringLiteral("historyDays"), &AppSettings::historyDaysChanged);
}
void AppSettings::setFrost(double value) { assign(frost_, value, QStringLiteral("frost"), &AppSettings::frostChanged); }
void AppSettings::setCheckForUpdatesAutomatically(bool value) { assign(checkForUpdatesAutomatically_, value, QStringLiteral("checkForUpdatesAutomatically"), &AppSettings::checkForUpdatesAutomaticallyChanged); }

bool AppSettings::alerts(Sensor sensor) const {
    switch (sensor) {
    case Sensor::mic: return alertMic_;
    case Sensor::camera: return alertCamera_;
    case Sensor::location: return alertLocation_;
    case Sensor::screen: return alertScreen_;
    }
    return true;
}

void AppSettings::setAlerts(Sensor sensor, bool on) {
    switch (sensor) {
    case Sensor::mic: setAlertMic(on); break;
    case Sensor::camera: setAlertCamera(on); break;
    case Sensor::location: setAlertLocation(on); break;
    case Sensor::screen: setAlertScreen(on); break;
    }
}

bool AppSettings::tracks(DeviceKind kind) const {
    switch (kind) {
    case DeviceKind::lid: return trackLid_;
    case DeviceKind::keyboard: return trackKeyboard_;
    case DeviceKind::pointer: return trackPointer_;
    case DeviceKind::powerIn:
    case DeviceKind::powerOut: return trackPower_;
    case DeviceKind::usb: return trackUSB_;
    case DeviceKind::screenshot:
    case DeviceKind::screenRecordingFile: return watchHomeForCaptures_ || !screenshotFolder_.isEmpty();
    }
    return false;
}

Binding<bool> AppSettings::alertBinding(Sensor sensor) {
    // The binding may outlive the settings in a view; it then reads false and writes nothing.
    QPointer<AppSettings> self(this);
    return Binding<bool>{
        [self, sensor] { return self && self->alerts(sensor); },
        [self, sensor](bool on) {
            if (self) self->setAlerts(sensor, on);
        },
    };
}

} // namespace kv
