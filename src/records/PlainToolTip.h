#pragma once
// Tooltips guess rich text: text from outside (app names, titles) goes in escaped and marked as rich
// text, so a name holding markup shows exactly as written and loads nothing.
#include <QString>

namespace kv {

QString plainToolTip(const QString& text);

} // namespace kv
