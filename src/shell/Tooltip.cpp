/*
 * Escapes tooltip text into rich text, passing an empty string through unchanged.
 */
#include "shell/Tooltip.h"

#include <QTextDocument>

namespace kv {

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

} // namespace kv
