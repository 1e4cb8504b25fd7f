// Both parsers of lsof's field output on any bytes: sorted, without duplicates, never an entry
// without a process, and every access mode one of the four texts. Texts keep what lsof printed; they
// sort by the code points of their canonical forms, and canonically equal ones are duplicates.
#include "inspector/ConnectionSnapshot.h"
#include "inspector/FileHolders.h"
#include "inspector/LsofFields.h"
#include "records/CodePointOrder.h"

#include <cstdint>
#include <cstdlib>

namespace {

int order(const QString& a, const QString& b) {
    return kv::plainCodePointCompare(kv::lsof::canonical(a), kv::lsof::canonical(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto connections = ConnectionSnapshot::parse(bytes);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const auto& e = connections[i];
        if (e.process.isEmpty()) std::abort();
        if (i == 0) continue;
        const auto& p = connections[i - 1];
        if (p == e) std::abort();
        int c = order(p.process, e.process);
        if (c == 0) c = p.pid < e.pid ? -1 : p.pid > e.pid ? 1 : 0;
        if (c == 0) c = order(p.endpoint, e.endpoint);
        if (c == 0) c = order(p.local, e.local);
        if (c == 0) c = order(p.state, e.state);
        if (c >= 0) std::abort();
    }

    const auto holders = FileHolders::parse(bytes);
    for (std::size_t i = 0; i < holders.size(); ++i) {
        const auto& e = holders[i];
        if (e.process.isEmpty()) std::abort();
        if (e.access != FileHolders::kRead && e.access != FileHolders::kWrite && e.access != FileHolders::kReadWrite &&
            e.access != FileHolders::kUnspecified)
            std::abort();
        if (i == 0) continue;
        const auto& p = holders[i - 1];
        if (p == e) std::abort();
        int c = order(p.path, e.path);
        if (c == 0) c = order(p.process, e.process);
        if (c == 0) c = p.pid < e.pid ? -1 : p.pid > e.pid ? 1 : 0;
        if (c == 0) c = order(p.access, e.access);
        if (c >= 0) std::abort();
    }
    return 0;
}
