#include "records/ByteCount.h"

#include <array>
#include <cmath>

namespace kv {

namespace {

struct Unit {
    const char* name;
    int decimals;
};

constexpr std::array<Unit, 6> kUnits{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

// `value` rounded to `decimals` places, halves away from zero, without trailing zeros.
QString decimalText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const long long scaled = std::llround(value * scale);
    QString text = QString::number(scaled / static_cast<long long>(scale));
    const long long fraction = scaled % static_cast<long long>(scale);
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

} // namespace

QString formatByteCount(std::int64_t bytes) {
    if (bytes == 0) return QStringLiteral("Zero KB");
    const bool negative = bytes < 0;
    // The magnitude as unsigned, so that the smallest int64 does not overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (magnitude == 1) return sign + QStringLiteral("1 byte");
    if (magnitude < 1000) return sign + QString::number(magnitude) + QStringLiteral(" bytes");

    double value = static_cast<double>(magnitude) / 1000.0;
    std::size_t unit = 0;
    // Move up while the rounded figure would read 1000 or more in the current unit.
    for (;;) {
        const double scale = std::pow(10.0, kUnits[unit].decimals);
        if (unit + 1 < kUnits.size() && std::llround(value * scale) >= 1000 * scale) {
            value /= 1000.0;
            ++unit;
            continue;
        }
        break;
    }
    return sign + decimalText(value, kUnits[unit].decimals) + QLatin1Char(' ') + QLatin1String(kUnits[unit].name);
}

} // namespace kv
