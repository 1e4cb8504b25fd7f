/*
 * Turns lists of sensor users, kept per kind and source, into JSON lines on a file descriptor.
 * set() stores a list and queues one flush(), which merges all sources and writes only when the
 * merged entries differ from those last written. flush() stays silent until writeNow(), called
 * directly or through writeFirst(), has put out a first line. A failed write ends the output for
 * good and is reported through onClosed.
 */
#include "platform/linux/sensorlog/AttributionWriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <unistd.h>

namespace kv {

namespace {

// "2025-03-14 09:26:53.118207+0100", as the log tool writes its times.
QString timestamp(const QDateTime& t) {
    const int offset = t.offsetFromUtc() / 60;
    // The sign is written apart from the digits: an offset of -210 minutes gives a = 210 and the
    // text "-0330".
    const int a = std::abs(offset);
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000")
        + (offset < 0 ? u'-' : u'+') + QStringLiteral("%1%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

AttributionWriter::AttributionWriter(int fd, QObject* parent) : QObject(parent), fd_(fd) {}

std::optional<QString> AttributionWriter::entry(const QString& kind, const SensorUser& user) {
    // Returned before the loop below, which would turn its space into "_"; under another kind the
    // same identifier becomes "System_Services".
    if (kind == u"loc" && user.appId == kSystemServices) return kind + u':' + kSystemServices;
    QString id = user.appId.isEmpty() ? user.executable : user.appId;
    for (QChar& c : id)
        if (c.isSpace() || c == u'<') c = u'_';
    if (id.isEmpty()) return std::nullopt;
    return kind + u':' + id;
}

QByteArray AttributionWriter::line(const QStringList& entries, qint64 processId) {
    // The array goes in as a string, not as nested JSON, so its quotes are escaped when the outer
    // object is serialised.
    const QByteArray array = QJsonDocument(QJsonArray::fromStringList(entries)).toJson(QJsonDocument::Compact);
    QJsonObject o;
    o.insert(QStringLiteral("eventMessage"),
             QStringLiteral("Active activity attributions changed to ") + QString::fromUtf8(array));
    o.insert(QStringLiteral("messageType"), QStringLiteral("Default"));
    o.insert(QStringLiteral("processID"), processId);
    o.insert(QStringLiteral("timestamp"), timestamp(QDateTime::currentDateTime()));
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

void AttributionWriter::set(const QString& kind, const QList<SensorUser>& users, const QString& origin) {
    // An empty list also replaces the earlier one: this origin's entries go, those of other
    // origins for the kind stay.
    users_[{kind, origin}] = users;
    if (flushPending_ || closed_) return;
    flushPending_ = true;
    QMetaObject::invokeMethod(this, &AttributionWriter::flush, Qt::QueuedConnection);
}

QStringList AttributionWriter::entries() const {
    QStringList out;
    for (const QString& kind : kKinds) {
        QStringList ofKind;
        // One user may be reported by several origins; the contains() check keeps a single entry.
        for (const auto& [key, users] : users_) {
            if (key.first != kind) continue;
            for (const SensorUser& u : users)
                if (auto e = entry(kind, u); e && !ofKind.contains(*e)) ofKind << *e;
        }
        // By code point, so the order does not depend on the locale.
        std::sort(ofKind.begin(), ofKind.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
        out += ofKind;
    }
    return out;
}

void AttributionWriter::flush() {
    flushPending_ = false;
    if (closed_ || !wroteOnce_) return;
    // A user who came and went within one turn leaves the set as it was, so no line is written.
    if (entries() == written_) return;
    writeNow();
}

void AttributionWriter::writeFirst() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!wroteOnce_) writeNow();
        },
        Qt::QueuedConnection);
}

void AttributionWriter::writeNow() {
    if (closed_) return;
    written_ = entries();
    wroteOnce_ = true;
    const QByteArray bytes = line(written_, ::getpid());
    qsizetype done = 0;
    // write() may accept only part of the line; `done` marks where the next attempt continues.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Set before the callback, so that a writeNow() made from within onClosed returns at
            // once.
            closed_ = true;
            if (onClosed) onClosed();
            return;
        }
        done += n;
    }
    ++lines_;
}

} // namespace kv
