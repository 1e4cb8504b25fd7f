#pragma once
// Writes the set of current sensor uses as the system log tool would: one compact JSON object per
// line whose "eventMessage" announces the complete set. Changes that arrive in one turn of the event
// loop make one line.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

#include "platform/linux/sensorlog/UseSource.h"

namespace kv {

class AttributionWriter final : public QObject {
    Q_OBJECT
public:
    // The four kinds in the order their entries are written.
    static inline const QStringList kKinds{QStringLiteral("mic"), QStringLiteral("cam"), QStringLiteral("loc"),
                                           QStringLiteral("scr")};
    // The pseudo-identifier for location used by the system itself, written unchanged.
    static inline const QString kSystemServices = QStringLiteral("System Services");

    // Writes to the file descriptor `fd` (normally standard output), which stays ours.
    explicit AttributionWriter(int fd, QObject* parent = nullptr);

    // Replaces the users of one kind ("mic", "cam", "loc", "scr") as one source (`origin`) sees them;
    // a kind's entries are those of all its sources. A line follows at the end of this turn of the event
    // loop when the set of entries changed, once the first line is out.
    void set(const QString& kind, const QList<SensorUser>& users, const QString& origin = {});
    // Writes the current set at once (the first line).
    void writeNow();
    // Writes the first line at the end of this turn of the event loop, unless one was written.
    void writeFirst();

    // The entry for one user, or nothing when no readable identifier is left: an empty identifier falls
    // back to the executable name; white space and "<" become "_".
    static std::optional<QString> entry(const QString& kind, const SensorUser& user);
    // The whole line, line feed included, for entries already in order.
    static QByteArray line(const QStringList& entries, qint64 processId);

    // The reader closed the pipe; nothing more is written.
    std::function<void()> onClosed;
    int linesWritten() const { return lines_; }

private:
    QStringList entries() const;
    void flush();

    int fd_;
    bool closed_ = false;
    bool flushPending_ = false;
    std::map<std::pair<QString, QString>, QList<SensorUser>> users_; // by (kind, origin)
    QStringList written_;
    bool wroteOnce_ = false;
    int lines_ = 0;
};

} // namespace kv
