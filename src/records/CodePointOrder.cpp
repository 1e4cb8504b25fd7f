#include "records/CodePointOrder.h"

#include <algorithm>

namespace kv {

namespace {

QString nfc(const QString& s) { return s.normalized(QString::NormalizationForm_C); }

// Orders UTF-16 units so that the result follows code points: surrogates (U+D800...U+DFFF, which
// stand for code points above U+FFFF) sort after U+E000...U+FFFF.
char16_t codePointRank(char16_t u) {
    if (u >= 0xE000) return char16_t(u - 0x800);
    if (u >= 0xD800) return char16_t(u + 0x2000);
    return u;
}

} // namespace

int plainCodePointCompare(QStringView a, QStringView b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end()) return ib == b.end() ? 0 : -1;
    if (ib == b.end()) return 1;
    return codePointRank(ia->unicode()) < codePointRank(ib->unicode()) ? -1 : 1;
}

int codePointCompare(const QString& a, const QString& b) { return plainCodePointCompare(nfc(a), nfc(b)); }

bool canonicallyEqual(const QString& a, const QString& b) {
    if (a == b) return true;
    return nfc(a) == nfc(b);
}

} // namespace kv
