#pragma once
// A PipeWire desktop of the test's own, as plain processes in a short runtime folder under /tmp (its
// sockets must fit a socket address whatever the checkout's depth): a session bus (dbus-daemon), the
// PipeWire daemon, WirePlumber with every device monitor off, and PipeWire's Pulse server. Nothing
// changes the test process's own environment: children get `environment()`.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>

namespace kv::test {

class PipeWireServer {
public:
    PipeWireServer();
    ~PipeWireServer();
    PipeWireServer(const PipeWireServer&) = delete;
    PipeWireServer& operator=(const PipeWireServer&) = delete;

    // Starts the bus (once) and the three daemons and waits (60 s at most) until each answers; false,
    // with `why()`, when one could not start.
    bool start();
    // Kills the PipeWire daemon at once (SIGKILL); the session manager and the Pulse server go with it.
    void killDaemon();

    const QString& why() const { return why_; }
    QProcessEnvironment environment() const { return env_; }
    QString runtimeDir() const { return runtime_.path(); }

    // Runs a program of the test's desktop to its end; its standard output when it succeeded.
    std::optional<QString> run(const QString& program, const QStringList& args) const;
    // A child of the test's desktop, started.
    std::unique_ptr<QProcess> spawn(const QString& program, const QStringList& args) const;

    // A live video source node named `nodeName` (gst videotestsrc ! pipewiresink); `properties` adds
    // node properties ("key=value"). Its node id once the daemon lists it (20 s at most), else 0.
    std::unique_ptr<QProcess> videoSource(const QString& nodeName, const QStringList& properties, std::uint32_t& node) const;
    // A consumer of the node `node` (gst pipewiresrc ! video/x-raw ! fakesink); `clientProperties` adds
    // client properties ("key=value") it claims for itself.
    std::unique_ptr<QProcess> videoConsumer(std::uint32_t node, const QStringList& clientProperties = {}) const;
    // The ids of the objects of one type ("Node", "Link", "Client") whose properties hold all `props`.
    QList<std::uint32_t> objects(const QString& type, const QStringList& props = {}) const;

    // Ends a child and waits for it.
    static void end(QProcess& p);

private:
    bool startDaemon(QProcess& p, const QString& program);

    QTemporaryDir runtime_;
    QProcessEnvironment env_;
    QProcess bus_, pipewire_, wireplumber_, pulse_;
    QString why_;
};

} // namespace kv::test
