#pragma once
// What the Captures section shows for a given state of the settings and the capture watch: which
// rows, cards and buttons appear, and the texts and colours of the folder caption, the watch status
// and each covered folder. Pure functions, so the section's widgets only lay these out.
// Holds `CapturesVisibility`, `CaptureStatusLook`, `CoverageRow` and `ColoredText`.
#include "core/AppModel.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

struct CapturesVisibility {
    bool folderRow = false;    // the chosen-folder row: only while the home folder is not watched
    bool stopButton = false;   // "Stop" in that row: only with a stored folder
    bool alertRow = false;     // "Alert on saved capture": only while a folder is watched
    bool coverageCard = false; // the watch status and folder list: only while a folder is watched
    bool problem = false;      // the problem text and "Restart Capture Monitoring"
    bool operator==(const CapturesVisibility&) const = default;
};

// The alert row and the coverage card follow the model's root, not the settings: they change only
// once the model has reconfigured its watch.
CapturesVisibility capturesVisibility(bool watchHome, const QString& storedFolder, bool hasRoot, bool hasProblem);

struct ColoredText {
    QString text;
    QColor color;
    bool operator==(const ColoredText&) const = default;
};

// The chosen-folder caption: "No folder selected", or the folder with the home folder as "~".
ColoredText folderCaption(const QString& storedFolder, const QString& home);

struct CaptureStatusLook {
    QString text;
    QString symbol;
    QColor color;
    bool operator==(const CaptureStatusLook&) const = default;
};

CaptureStatusLook captureStatusLook(bool streamRunning);

// How a folder's access state reads; an entry that is gone reads as an empty text.
ColoredText accessLook(std::optional<AppModel::Access> access);

struct CoverageRow {
    QString path;      // the full path: the row's identity, its tooltip and what "Check Access" probes
    QString shownPath; // the path with the home folder as "~"
    ColoredText access;
    bool operator==(const CoverageRow&) const = default;
};

// One row per covered folder, ordered by code point of the full path.
std::vector<CoverageRow> coverageRows(const AppModel::Coverage& coverage, const QString& home);

} // namespace kv
