/*
 * Reads the active GeoClue2 clients over D-Bus and reports them as location users. A signal from
 * the service leads to read(), which introspects the client folder, asks each client found for its
 * properties and hands the collected users to tell(). All calls are asynchronous, and one read
 * runs at a time: changes that arrive during it are remembered and cause one more read at its end.
 * onChange is called only when the list differs from the last one told.
 */
#include "platform/linux/sensorlog/GeoClueClients.h"

#include "platform/linux/sensorlog/AttributionWriter.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <memory>

namespace kv {

namespace {

const QString kClientFolder = QStringLiteral("/org/freedesktop/GeoClue2/Client");
const QString kClientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kTimeoutMs = 5000;
// Bounds the property calls that one read sends out, however many nodes the introspection data
// lists.
constexpr int kMaxClients = 256;

} // namespace

GeoClueClients::GeoClueClients(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void GeoClueClients::start() {
    if (started_) return;
    started_ = true;
    // Every property change of the service's objects (a client starting or stopping, the manager's
    // InUse) and the service coming or going.
    bus_.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this, SLOT(changed()));
    auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &GeoClueClients::changed);
    read();
}

void GeoClueClients::changed() {
    if (reading_) {
        // However many changes arrive during a read, one flag stands for them all and a single
        // further read follows.
        readAgain_ = true;
        return;
    }
    read();
}

QStringList GeoClueClients::clientPaths(const QString& introspection) {
    static const QRegularExpression kNode(QStringLiteral("^[A-Za-z0-9_]+$"));
    QStringList out;
    QXmlStreamReader xml(introspection);
    int depth = 0;
    // atEnd() also turns true on a parse error, so malformed data ends the loop with the paths
    // found up to there.
    while (!xml.atEnd() && out.size() < kMaxClients) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QString name = xml.attributes().value(QStringLiteral("name")).toString();
            // Depth 1 is the root node and depth 2 its direct children; interfaces fail the name
            // test and deeper nodes the depth test. The pattern admits a single path element, so
            // "a/b" or an empty name is skipped.
            if (depth == 2 && xml.name() == u"node" && kNode.match(name).hasMatch())
                out << kClientFolder + QLatin1Char('/') + name;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return out;
}

std::optional<SensorUser> GeoClueClients::userOf(const QVariantMap& p) {
    // A missing property yields an invalid variant, which reads as false: such a client counts as
    // inactive.
    if (!p.value(QStringLiteral("Active")).toBool()) return std::nullopt;
    QString id = p.value(QStringLiteral("DesktopId")).toString();
    // Drops the 8 characters of ".desktop": "org.example.Maps.desktop" becomes "org.example.Maps".
    if (id.endsWith(QStringLiteral(".desktop"))) id.chop(8);
    if (id.isEmpty()) id = AttributionWriter::kSystemServices;
    return SensorUser{id, id};
}

void GeoClueClients::read() {
    reading_ = true;
    readAgain_ = false;
    // Each read has its own number, and its replies are used only while that number is the current
    // one.
    const quint64 gen = ++generation_;
    auto msg = QDBusMessage::createMethodCall(kService, kClientFolder, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                              QStringLiteral("Introspect"));
    auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(msg, kTimeoutMs), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this, gen](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (gen != generation_) return;
        const QDBusPendingReply<QString> reply = *w;
        // An error, such as an absent service, counts as no clients, so the list told becomes
        // empty.
        const QStringList paths = reply.isError() ? QStringList() : clientPaths(reply.value());
        auto users = std::make_shared<QList<SensorUser>>();
        // Shared by the reply handlers below: with three clients it goes 3, 2, 1, 0, and the reply
        // that brings it to 0 finishes the read.
        auto left = std::make_shared<int>(paths.size());
        auto finish = [this, gen, users] {
            if (gen != generation_) return;
            // Cleared before tell(), so the read is over by the time onChange runs.
            reading_ = false;
            tell(*users);
            if (readAgain_) read();
        };
        // Without clients no reply would ever count down to 0, so the read is finished here.
        if (paths.isEmpty()) {
            finish();
            return;
        }
        for (const QString& path : paths) {
            auto get = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
            get << kClientInterface;
            auto* pw = new QDBusPendingCallWatcher(bus_.asyncCall(get, kTimeoutMs), this);
            connect(pw, &QDBusPendingCallWatcher::finished, this, [users, left, finish](QDBusPendingCallWatcher* pw) {
                pw->deleteLater();
                const QDBusPendingReply<QVariantMap> r = *pw;
                if (!r.isError())
                    if (auto u = userOf(r.value()); u && !users->contains(*u)) users->append(*u);
                // Failed calls count down too; otherwise one client that vanished or timed out
                // would leave the read unfinished.
                if (--*left == 0) finish();
            });
        }
    });
}

void GeoClueClients::tell(const QList<SensorUser>& users) {
    if (told_ == users) return;
    told_ = users;
    if (onChange) onChange(users);
}

} // namespace kv
