#pragma once
// Unicode-aware comparison of texts: by code point of their canonical (NFC) forms, never by UTF-16 unit.
#include <QString>
#include <QStringView>

namespace kv {

// Negative, zero or positive as `a` sorts before, with or after `b` by code point, the texts taken
// as they stand: plain string comparison, neither normalised nor locale-aware.
int plainCodePointCompare(QStringView a, QStringView b);

// Negative, zero or positive as `a` sorts before, with or after `b` when both are read as sequences of
// code points in NFC. Canonically equivalent texts compare equal.
int codePointCompare(const QString& a, const QString& b);

inline bool codePointLess(const QString& a, const QString& b) { return codePointCompare(a, b) < 0; }

// Whether the two texts are canonically equivalent (equal once both are in NFC).
bool canonicallyEqual(const QString& a, const QString& b);

} // namespace kv
