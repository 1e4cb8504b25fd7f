/*
 * Carries termination signals out of signal context into ordinary Qt code through a non-blocking
 * pipe. The signal number travels as one byte, and `drain` passes it to the callback from the
 * event loop. The global descriptor and the saved dispositions are process-wide, so one object at
 * a time owns them.
 */
#include "shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kv {
namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the active pipe; the handler only writes to it.
volatile sig_atomic_t gWriteFd = -1;
struct sigaction gPrevious[kSignals.size()];

void onSignal(int signal) {
    const int saved = errno;
    const int fd = gWriteFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // A full pipe makes this fail at once instead of blocking the interrupted thread.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (gWriteFd >= 0) return; // one instance per process
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Set before the handlers go in, so that the first signal already finds the pipe.
    gWriteFd = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });

    struct sigaction action = {};
    action.sa_handler = &kv::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    active_ = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (::sigaction(kSignals[i], &action, &gPrevious[i]) != 0) active_ = false;
}

TerminationSignals::~TerminationSignals() {
    if (fds_[0] < 0) return;
    // The old dispositions return first, so that no new signal reaches the handler once the pipe
    // closes.
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    gWriteFd = -1;
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void TerminationSignals::drain() {
    unsigned char bytes[16];
    ssize_t n;
    // The read end is non-blocking: once the pipe is empty the read returns -1 and the loop ends
    // without stalling the event loop.
    while ((n = ::read(fds_[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (onSignal_) onSignal_(bytes[i]);
}

} // namespace kv
