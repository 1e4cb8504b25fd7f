#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit on the main thread: a handler writes one
// byte to a pipe, a socket notifier on the main loop reads it and calls `onSignal`. The signals are
// caught, never ignored, so children the application starts get the default disposition back at exec.
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kv {

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; the previous dispositions come back when this object goes.
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or a handler could not be set up (the default dispositions then stay).
    bool isActive() const { return active_; }

private:
    void drain();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    bool active_ = false;
};

} // namespace kv
