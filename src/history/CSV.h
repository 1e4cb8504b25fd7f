#pragma once
// The history as the text of a comma-separated file for spreadsheets and other tools (the program
// never reads it back): a header line, then one line of 18 fields per event in the order given,
// every line ending in CR LF. Dates are UTC with whole seconds; text fields a spreadsheet could
// take for a formula get a leading apostrophe.
#include "records/WatchEvent.h"

#include <QList>
#include <QString>

#include <functional>

namespace kv {

class CSV {
public:
    CSV() = delete;

    static inline const QString kHeader = QStringLiteral(
        "start,end,duration_seconds,type,what,app,bundle_id,detail,while_away,first_time,interrupted,"
        "file_path,previous_file_path,file_created,file_modified,file_type,file_bytes,capture_evidence");

    // The whole file. Pure: reads only its argument and cannot fail.
    static QString make(const QList<WatchEvent>& events);

    // The same text in pieces of at most `linesPerPiece` whole lines, handed to `sink` in order, the
    // header line first: a writer streams them to a file without holding the whole text.
    static void makeInPieces(const QList<WatchEvent>& events, qsizetype linesPerPiece,
                             const std::function<void(const QString& piece)>& sink);
};

} // namespace kv
