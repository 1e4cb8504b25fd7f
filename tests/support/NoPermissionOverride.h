#pragma once
// Root passes over a folder's permission bits: it removes entries from a read-only folder as if it
// were writable, so a fault that only a read-only folder shows hides from a test run as root. These
// helpers take that power away where a test needs the bits to count: from the calling thread for a
// while (capabilities are per thread), or from a child process started through setpriv.
#include <QStringList>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv::test {

// The capabilities that pass over permission bits on files and folders.
inline constexpr unsigned kPermissionOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// While it lives, the calling thread has none of the overrides in effect (they stay permitted and come
// back at its end). Does nothing for a user that never had them.
class NoPermissionOverride {
public:
    NoPermissionOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~kPermissionOverrides;
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~NoPermissionOverride() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

// `program` and `arguments` as a command line that runs without the overrides: through setpriv,
// which drops them from what the program can ever have, when run as root; unchanged otherwise.
inline QStringList withoutPermissionOverride(const QString& program, const QStringList& arguments) {
    if (::geteuid() != 0) return QStringList{program} + arguments;
    return QStringList{QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--bounding-set=-dac_override,-dac_read_search,-fowner"),
                       QStringLiteral("--inh-caps=-all"), QStringLiteral("--"), program}
           + arguments;
}

} // namespace kv::test
