/*
 * Compares strings by their NFC form, so composed and decomposed spellings of a character count as
 * equal.
 */
#include "core/CodePointOrder.h"

#include <QList>

#include <algorithm>

namespace kv {

namespace {

QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

} // namespace

int codePointCompare(const QString& a, const QString& b) {
    // Whole code points are compared because UTF-16 surrogates would put U+1F600 before U+FF5E.
    const QList<uint> ua = nfc(a).toUcs4();
    const QList<uint> ub = nfc(b).toUcs4();
    const auto [ia, ib] = std::mismatch(ua.begin(), ua.end(), ub.begin(), ub.end());
    // A string that begins the other sorts first.
    if (ia == ua.end()) return ib == ub.end() ? 0 : -1;
    if (ib == ub.end()) return 1;
    return *ia < *ib ? -1 : 1;
}

bool canonicallyEqual(const QString& a, const QString& b) {
    if (a == b) return true;
    return nfc(a) == nfc(b);
}

} // namespace kv
