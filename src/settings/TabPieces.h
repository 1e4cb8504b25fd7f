#pragma once
// Small pieces the Captures, Away and General sections share.
#include "kit/GlassControl.h"

#include <QObject>

namespace kv {

// A divider inset 12 on each side, as one widget, so that it can be hidden with the row below it.
QWidget* insetDivider(QWidget* parent);

// `content` inset by the margins, in a widget of its own.
QWidget* padded(QWidget* content, int left, int top, int right, int bottom, QWidget* parent);

// Re-reads `control`'s binding whenever `source` emits `signal`.
template <typename Source, typename Signal>
void syncOn(Source& source, Signal signal, GlassControl* control) {
    QObject::connect(&source, signal, control, [control] { control->sync(); });
}

} // namespace kv
