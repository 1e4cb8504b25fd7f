/*
 * Looks up a symbol name in a fixed table and draws the matching glyph as a single character of an
 * icon font. Painting goes from the name to its entry, then to a font whose size comes from
 * side(), so the space a caller reserves with side() matches the em that is drawn. The font file
 * is loaded on the first request for the family and the result is shared from then on.
 */
#include "kit/Symbol.h"

#include <QFontDatabase>
#include <QPainter>

#include <cmath>

namespace kv {
namespace {

// Every symbol a view of the application names, with the nearest Material glyph.
constexpr Symbol::Entry kTable[] = {
    {"arrow.clockwise", "refresh", 0xe5d5},
    {"arrow.counterclockwise", "restart_alt", 0xf053},
    {"arrow.down.circle", "arrow_circle_down", 0xf181},
    {"arrow.down.circle.fill", "download_for_offline", 0xf000},
    {"arrow.triangle.2.circlepath", "sync", 0xe627},
    {"arrow.up.right", "north_east", 0xf1e1},
    {"bell.slash", "notifications_off", 0xe7f6},
    {"bolt.fill", "bolt", 0xea0b},
    {"camera.viewfinder", "center_focus_strong", 0xe3b4},
    {"checkmark", "check", 0xe5ca},
    {"checkmark.circle.fill", "check_circle", 0xe86c},
    {"chevron.left", "chevron_left", 0xe5cb},
    {"chevron.up.chevron.down", "unfold_more", 0xe5d7},
    {"clock", "schedule", 0xe8b5},
    {"clock.arrow.circlepath", "history", 0xe889},
    {"computermouse", "mouse", 0xe323},
    {"doc", "insert_drive_file", 0xe24d},
    {"ellipsis", "more_horiz", 0xe5d3},
    {"exclamationmark.circle", "error_outline", 0xe001},
    {"exclamationmark.circle.fill", "error", 0xe000},
    {"exclamationmark.triangle", "warning_amber", 0xf083},
    {"externaldrive.connected.to.line.below", "eject", 0xe8fb},
    {"film.stack", "video_library", 0xe04a},
    {"folder", "folder", 0xe2c7},
    {"info.circle", "info_outline", 0xe88f},
    {"internaldrive", "storage", 0xe1db},
    {"keyboard", "keyboard", 0xe312},
    {"laptopcomputer", "laptop", 0xe31e},
    {"lock.open", "lock_open", 0xe898},
    {"magnifyingglass", "search", 0xe8b6},
    {"moon", "dark_mode", 0xe51c},
    {"network", "language", 0xe894},
    {"power", "power_settings_new", 0xe8ac},
    {"slider.horizontal.3", "tune", 0xe429},
    {"sparkles", "auto_awesome", 0xe65f},
    {"speaker.wave.2.fill", "volume_up", 0xe050},
    {"square.and.arrow.up", "ios_share", 0xe6b8},
    {"trash", "delete_outline", 0xe92e},
    {"viewfinder.rectangular", "crop_free", 0xe3c2},
    {"xmark", "close", 0xe5cd},
};

} // namespace

std::span<const Symbol::Entry> Symbol::table() { return kTable; }

const Symbol::Entry* Symbol::find(QStringView name) {
    // The match is exact and case-sensitive. The entry returned lies in the constant table, so the
    // pointer stays valid for the whole process.
    for (const Entry& e : kTable)
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

QString Symbol::family() {
    // Runs once, because each addApplicationFont call would register the file again. A failed load
    // gives id -1, for which Qt returns an empty family list, and that leads to the fallback name.
    // Font loading needs the QGuiApplication to exist by then.
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Without the file, fontconfig may still know the installed family.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return loaded;
}

// Rounded to whole pixels, so layout and font agree: 11 gives 13.75 and so 14, 12 gives 15.
qreal Symbol::side(qreal pointSize) { return std::round(pointSize * kEmScale); }

QFont Symbol::font(qreal pointSize, QFont::Weight weight) {
    QFont f(family());
    f.setPixelSize(int(side(pointSize)));
    f.setWeight(weight);
    // Keeps Qt from filling in a glyph this font lacks from some other font, where the same
    // private-use code point may be a different picture.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool Symbol::paint(QPainter& painter, QStringView name, const QRectF& frame, qreal pointSize,
                   const QColor& color, QFont::Weight weight) {
    // Looked up before the painter is touched, so an unknown name leaves its state as it was.
    const Entry* entry = find(name);
    if (!entry) return false;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font(pointSize, weight));
    painter.setPen(color);
    // Each code point in the table fits one UTF-16 unit, so a single QChar holds it; a value above
    // 0xFFFF would need a surrogate pair and a wider field.
    painter.drawText(frame, Qt::AlignCenter, QString(QChar(entry->codePoint)));
    painter.restore();
    return true;
}

} // namespace kv
