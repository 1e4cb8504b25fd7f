#pragma once
// The text of history entries as the history file holds them, written directly (records/JsonWriter.h):
// each object's members in the order of their names, absent optional fields left out, dates and ids
// in their stored forms.
#include "records/JsonWriter.h"
#include "records/WatchEvent.h"

#include <QStringList>

namespace kv {

void writeEntry(json::TextWriter& out, const WatchEvent& e);
void writeCaptureFile(json::TextWriter& out, const CaptureFile& f);
void writeStringArray(json::TextWriter& out, const QStringList& list);

// About the room an entry takes in the file, to size the buffer of a whole history at once.
inline constexpr qsizetype kTypicalEntryBytes = 240;

} // namespace kv
