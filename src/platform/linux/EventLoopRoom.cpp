/*
 * Probes for a free descriptor by opening an eventfd and closing it again.
 */
#include "platform/linux/EventLoopRoom.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace kv {

bool roomForEventLoopThread() {
    const int probe = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (probe < 0) return false;
    ::close(probe);
    return true;
}

} // namespace kv
