/*
 * Escapes first and wraps after, so line breaks and repeated blanks survive.
 */
#include "records/PlainToolTip.h"

namespace kv {

QString plainToolTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace kv
