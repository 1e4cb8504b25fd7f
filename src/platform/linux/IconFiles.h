#pragma once
// Finding the image files of an application icon named by a desktop entry's Icon key.
#include <QString>
#include <QStringList>

namespace kv {

// Candidate files for `icon`, best first for drawing at `pixels` square: an absolute path stands for
// itself; a name is looked up in the hicolor theme's "apps" folders and in the pixmaps folder of
// every XDG data folder (files are matched by comparing names, never by joining the name into a
// path). Scalable images come first, then sizes at or above `pixels` from the smallest up, then
// smaller sizes from the largest down.
QStringList iconFiles(const QString& icon, int pixels);

} // namespace kv
