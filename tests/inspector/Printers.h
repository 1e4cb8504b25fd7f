/*
 * Gives GoogleTest a PrintTo for each entry type, found through argument-dependent lookup because
 * it sits in the entries' own namespace, so a failed comparison shows the fields as text instead
 * of raw bytes.
 */
#pragma once
// Readable failure messages for the inspector's records.
#include "inspector/ConnectionSnapshot.h"
#include "inspector/FileHolders.h"

#include <ostream>

namespace kv {

inline void PrintTo(const ConnectionSnapshot::Entry& e, std::ostream* os) {
    *os << "{" << e.pid << ", " << e.process.toStdString() << ", " << e.endpoint.toStdString() << ", "
        << e.local.toStdString() << ", " << e.state.toStdString() << "}";
}

inline void PrintTo(const FileHolders::Entry& e, std::ostream* os) {
    *os << "{" << e.process.toStdString() << ", " << e.pid << ", " << e.path.toStdString() << ", "
        << e.access.toStdString() << "}";
}

} // namespace kv
