#pragma once
// Tooltips guess rich text: text from outside (app names, titles) goes in as escaped plain text so a
// name holding markup shows as written and loads nothing.
#include <QString>

namespace kv {

QString plainToolTip(const QString& text);

} // namespace kv
