#pragma once
// Every user preference, one published property per preference, each stored in the user defaults
// under a key spelled exactly as the property.
#include "core/Binding.h"
#include "core/PillDuration.h"
#include "records/Sensor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class DefaultsStore;
struct UnreadableDefaults;

class AppSettings final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool alertMic READ alertMic WRITE setAlertMic NOTIFY alertMicChanged)
    Q_PROPERTY(bool alertCamera READ alertCamera WRITE setAlertCamera NOTIFY alertCameraChanged)
    Q_PROPERTY(bool alertLocation READ alertLocation WRITE setAlertLocation NOTIFY alertLocationChanged)
    Q_PROPERTY(bool alertScreen READ alertScreen WRITE setAlertScreen NOTIFY alertScreenChanged)
    Q_PROPERTY(bool floatingPill READ floatingPill WRITE setFloatingPill NOTIFY floatingPillChanged)
    Q_PROPERTY(PillDuration mutedPillDuration READ mutedPillDuration WRITE setMutedPillDuration NOTIFY mutedPillDurationChanged)
    Q_PROPERTY(PillDuration unmutedPillDuration READ unmutedPillDuration WRITE setUnmutedPillDuration NOTIFY unmutedPillDurationChanged)
    Q_PROPERTY(bool watchHomeForCaptures READ watchHomeForCaptures WRITE setWatchHomeForCaptures NOTIFY watchHomeForCapturesChanged)
    Q_PROPERTY(QString screenshotFolder READ screenshotFolder WRITE setScreenshotFolder NOTIFY screenshotFolderChanged)
    Q_PROPERTY(bool screenshotAlerts READ screenshotAlerts WRITE setScreenshotAlerts NOTIFY screenshotAlertsChanged)
    Q_PROPERTY(bool awayMode READ awayMode WRITE setAwayMode NOTIFY awayModeChanged)
    Q_PROPERTY(bool trackLid READ trackLid WRITE setTrackLid NOTIFY trackLidChanged)
    Q_PROPERTY(bool trackKeyboard READ trackKeyboard WRITE setTrackKeyboard NOTIFY trackKeyboardChanged)
    Q_PROPERTY(bool trackPointer READ trackPointer WRITE setTrackPointer NOTIFY trackPointerChanged)
    Q_PROPERTY(bool trackPower READ trackPower WRITE setTrackPower NOTIFY trackPowerChanged)
    Q_PROPERTY(bool trackUSB READ trackUSB WRITE setTrackUSB NOTIFY trackUSBChanged)
    Q_PROPERTY(bool speakerGuard READ speakerGuard WRITE setSpeakerGuard NOTIFY speakerGuardChanged)
    Q_PROPERTY(bool hideIcon READ hideIcon WRITE setHideIcon NOTIFY hideIconChanged)
    Q_PROPERTY(qint64 historyDays READ historyDays WRITE setHistoryDays NOTIFY historyDaysChanged)
    Q_PROPERTY(double frost READ frost WRITE setFrost NOTIFY frostChanged)
    Q_PROPERTY(bool checkForUpdatesAutomatically READ checkForUpdatesAutomatically WRITE setCheckForUpdatesAutomatically NOTIFY checkForUpdatesAutomaticallyChanged)

public:
    // Reads every preference from `store`. It writes only the mark that holds the history's pruning
    // (see `pruneHeld`). The store must outlive the settings.
    explicit AppSettings(DefaultsStore& store, QObject* parent = nullptr);
    ~AppSettings() override;

    bool alertMic() const { return alertMic_; }
    bool alertCamera() const { return alertCamera_; }
    bool alertLocation() const { return alertLocation_; }
    bool alertScreen() const { return alertScreen_; }
    bool floatingPill() const { return floatingPill_; }
    PillDuration mutedPillDuration() const { return mutedPillDuration_; }
    PillDuration unmutedPillDuration() const { return unmutedPillDuration_; }
    bool watchHomeForCaptures() const { return watchHomeForCaptures_; }
    QString screenshotFolder() const { return screenshotFolder_; }
    bool screenshotAlerts() const { return screenshotAlerts_; }
    bool awayMode() const { return awayMode_; }
    bool trackLid() const { return trackLid_; }
    bool trackKeyboard() const { return trackKeyboard_; }
    bool trackPointer() const { return trackPointer_; }
    bool trackPower() const { return trackPower_; }
    bool trackUSB() const { return trackUSB_; }
    bool speakerGuard() const { return speakerGuard_; }
    bool hideIcon() const { return hideIcon_; }
    qint64 historyDays() const { return historyDays_; }
    double frost() const { return frost_; }
    bool checkForUpdatesAutomatically() const { return checkForUpdatesAutomatically_; }

    // Each setter stores the value, publishes it, then writes its key, also when the value is unchanged.
    void setAlertMic(bool value);
    void setAlertCamera(bool value);
    void setAlertLocation(bool value);
    void setAlertScreen(bool value);
    void setFloatingPill(bool value);
    void setMutedPillDuration(PillDuration value);
    void setUnmutedPillDuration(PillDuration value);
    void setWatchHomeForCaptures(bool value);
    void setScreenshotFolder(const QString& value);
    void setScreenshotAlerts(bool value);
    void setAwayMode(bool value);
    void setTrackLid(bool value);
    void setTrackKeyboard(bool value);
    void setTrackPointer(bool value);
    void setTrackPower(bool value);
    void setTrackUSB(bool value);
    void setSpeakerGuard(bool value);
    void setHideIcon(bool value);
    void setHistoryDays(qint64 value);
    void setFrost(double value);
    void setCheckForUpdatesAutomatically(bool value);

    // The alert switch of a sensor.
    bool alerts(Sensor sensor) const;
    // Whether events of a device kind are recorded.
    bool tracks(DeviceKind kind) const;
    // Reads and writes the alert switch of `sensor`, exactly as its property does.
    Binding<bool> alertBinding(Sensor sensor);

    // Whether the history must not be pruned: the history length the user chose could not be read
    // (the settings file was unreadable, or its history length did not read as a whole number), so
    // `historyDays` holds a default nobody picked. The hold is kept in the store under
    // `kPruneHoldKey`, so that it outlasts the start that found the damage (the damaged file was moved
    // aside, and the next start finds no file). It ends when the history length is set, or when a start
    // reads a history length from the file. While a copy of an unreadable settings file lies beside
    // the file and no history length was read, the hold lasts even where the mark could not be
    // written (a full disk).
    bool pruneHeld() const { return pruneHeld_; }
    static inline const QString kPruneHoldKey = QStringLiteral("historyPruneHeld");
    // Why the history is kept whole, ending with `kPruneHoldText`, for as long as the hold lasts;
    // nothing otherwise. The settings panel shows it where the history length is chosen.
    std::optional<QString> pruneHoldNotice() const;

    // What the settings panel tells when the settings file could not be read at start (so every
    // setting is at its default) and where the file was kept, followed by `kPruneHoldText` while the
    // history is kept whole; nothing otherwise. `home` is written "~". Published anew when the hold
    // ends.
    std::optional<QString> fileNotice() const { return fileNotice_; }
    static QString fileNoticeText(const UnreadableDefaults& file, const QString& home);
    // The sentence the notices end with while the history is kept whole.
    static inline const QString kPruneHoldText =
        QStringLiteral("Nothing is removed from the history until a history length is chosen.");

    // What the settings panel tells while changes of the settings cannot be saved (the file could not
    // be written, or its folder is read-only); nothing while saving works.
    std::optional<QString> saveNotice() const { return saveNotice_; }
    static QString saveNoticeText(const QString& file, const QString& home);

signals:
    void alertMicChanged(bool value);
    void alertCameraChanged(bool value);
    void alertLocationChanged(bool value);
    void alertScreenChanged(bool value);
    void floatingPillChanged(bool value);
    void mutedPillDurationChanged(PillDuration value);
    void unmutedPillDurationChanged(PillDuration value);
    void watchHomeForCapturesChanged(bool value);
    void screenshotFolderChanged(const QString& value);
    void screenshotAlertsChanged(bool value);
    void awayModeChanged(bool value);
    void trackLidChanged(bool value);
    void trackKeyboardChanged(bool value);
    void trackPointerChanged(bool value);
    void trackPowerChanged(bool value);
    void trackUSBChanged(bool value);
    void speakerGuardChanged(bool value);
    void hideIconChanged(bool value);
    void historyDaysChanged(qint64 value);
    void frostChanged(double value);
    void checkForUpdatesAutomaticallyChanged(bool value);
    void pruneHeldChanged(bool held);
    void fileNoticeChanged(const std::optional<QString>& notice);
    void saveNoticeChanged(const std::optional<QString>& notice);

private:
    // Why the hold began, for its notice.
    enum class HoldCause { fileUnreadable, lengthUnreadable, earlierStart };
    void setUnsavable(const QString& file);
    void setFileNotice(std::optional<QString> notice);
    // The file notice for what is known now: the file read at start, and the hold.
    std::optional<QString> currentFileNotice() const;
    void setAlerts(Sensor sensor, bool on);
    void loadPruneHold();
    template <typename T, typename Signal>
    void assign(T& field, T value, const QString& key, Signal changed);

    DefaultsStore& store_;
    // What the notice says of the file read at start, without the hold's sentence.
    std::optional<QString> unreadableFile_;
    std::optional<QString> fileNotice_;
    std::optional<QString> saveNotice_;
    bool pruneHeld_ = false;
    HoldCause holdCause_ = HoldCause::earlierStart;

    bool alertMic_ = true;
    bool alertCamera_ = true;
    bool alertLocation_ = true;
    bool alertScreen_ = true;
    bool floatingPill_ = true;
    PillDuration mutedPillDuration_ = PillDuration::standard;
    PillDuration unmutedPillDuration_ = PillDuration::standard;
    bool watchHomeForCaptures_ = false;
    QString screenshotFolder_ = QString();
    bool screenshotAlerts_ = true;
    bool awayMode_ = true;
    bool trackLid_ = true;
    bool trackKeyboard_ = true;
    bool trackPointer_ = true;
    bool trackPower_ = true;
    bool trackUSB_ = true;
    bool speakerGuard_ = false;
    bool hideIcon_ = false;
    qint64 historyDays_ = 30;
    double frost_ = 70.0;
    bool checkForUpdatesAutomatically_ = true;
};

} // namespace kv
