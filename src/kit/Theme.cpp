/*
 * Defines the shared colours and fonts as function-local statics, and holds the current
 * appearance. Two macros write the accessors, so a token is one line with its name and value. The
 * fixed tokens do not depend on the appearance; setAppearance() stores the new one and then
 * signals it, and listeners have to read their adaptive colours again or repaint.
 */
#include "kit/Theme.h"

#include "kit/AppearanceNotifier.h"

namespace kv {
namespace {

QColor white(qreal opacity) {
    QColor c(255, 255, 255);
    c.setAlphaF(float(opacity));
    return c;
}

// Process-wide state without a lock: set and read it on one thread.
Appearance gAppearance = Appearance::light;

} // namespace

// The static is built on the first call, so a token may be defined through another whatever their
// order, as brandPrimary is through vellin(). The reference returned stays valid until the process
// exits.
#define KV_COLOR(name, expr)                                                                       \
    const QColor& Theme::name() {                                                                  \
        static const QColor c = expr;                                                              \
        return c;                                                                                  \
    }

// fromRgb() ignores the alpha byte, so six hex digits give an opaque colour.
KV_COLOR(vellin, QColor::fromRgb(0xFF973F))
KV_COLOR(vellinTint, QColor::fromRgb(0xCCB3FF))
KV_COLOR(attention, QColor::fromRgb(0xF1BE79))
KV_COLOR(actionInk, QColor::fromRgb(0x211438))
KV_COLOR(brandViolet, QColor::fromRgb(0x46218F))
KV_COLOR(brandPrimary, vellin())
KV_COLOR(window, QColor::fromRgb(0x171122))
KV_COLOR(tile, QColor::fromRgb(0x271D36))
KV_COLOR(tileRaised, QColor::fromRgb(0x3A294E))
KV_COLOR(appIcon, QColor::fromRgb(0x49375E))
KV_COLOR(textPrimary, QColor::fromRgb(0xF8F4FF))
KV_COLOR(textSecondary, QColor::fromRgb(0xC9BED6))
KV_COLOR(onWhite, QColor::fromRgb(0x2C2C30))
KV_COLOR(success, QColor::fromRgb(0x30D158))
KV_COLOR(onSuccess, QColor::fromRgb(0x0E431B))
KV_COLOR(danger, QColor::fromRgb(0xFF453A))
KV_COLOR(onDanger, QColor::fromRgb(0xFFECEB))
KV_COLOR(systemPurple, QColor::fromRgb(0xBF5AF2))
KV_COLOR(systemMint, QColor::fromRgb(0x63E6E2))
KV_COLOR(info, QColor::fromRgb(0x0A84FF))
KV_COLOR(onInfo, QColor::fromRgb(0x002952))
KV_COLOR(chipSubtle, white(0.05))
KV_COLOR(divider, white(0.10))
KV_COLOR(textDisabled, white(0.25))

#undef KV_COLOR

const AdaptiveColor& Theme::inspectorTint() {
    // These repeat the values of brandViolet and vellinTint as literals, so a change to those
    // tokens has to be made here too.
    static const AdaptiveColor c{0x46218F, 0xCCB3FF};
    return c;
}

const AdaptiveColor& Theme::inspectorCanvas() {
    // The second value is the same as window().
    static const AdaptiveColor c{0xFAF8FF, 0x171122};
    return c;
}

const AdaptiveColor& Theme::systemOrange() {
    static const AdaptiveColor c{0xFF9500, 0xFF9F0A};
    return c;
}

const AdaptiveColor& Theme::inspectorText() {
    // The same values as actionInk and textPrimary, again written out.
    static const AdaptiveColor c{0x211438, 0xF8F4FF};
    return c;
}

QFont Theme::systemFont(qreal pixelSize, std::optional<QFont::Weight> weight) {
    QFont f(QString::fromLatin1(kSystemFamily));
    // Pixel sizes are whole numbers in QFont, so 12.5 becomes 13.
    f.setPixelSize(qRound(pixelSize));
    // Set only when given: an explicit Normal would count as a chosen weight and win when Qt
    // resolves this font against another.
    if (weight) f.setWeight(*weight);
    return f;
}

QFont Theme::monospaced(const QFont& font) {
    QFont f(font);
    // Replaces the family list on the copy and leaves size and weight alone. The style hint below
    // steers Qt to another fixed-width face if this one is not installed.
    f.setFamilies({QString::fromLatin1(kMonospacedFamily)});
    f.setStyleHint(QFont::Monospace);
    return f;
}

// Variadic, so that a token can leave out the weight and systemFont() gets its default of none.
#define KV_FONT(name, ...)                                                                         \
    const QFont& Theme::name() {                                                                   \
        static const QFont f = systemFont(__VA_ARGS__);                                            \
        return f;                                                                                  \
    }

KV_FONT(windowTitle, 20, QFont::Bold)
KV_FONT(sectionTitle, 16, QFont::Bold)
KV_FONT(labelStrong, 12, QFont::DemiBold)
KV_FONT(value, 12, QFont::Bold)
KV_FONT(label, 12)
KV_FONT(caption, 11)
KV_FONT(microStrong, 10, QFont::DemiBold)
KV_FONT(micro, 10)

#undef KV_FONT

Appearance Theme::appearance() { return gAppearance; }

void Theme::setAppearance(Appearance appearance) {
    // Stored before the signal, so a slot that calls appearance() already sees the new value. The
    // signal goes out even when the value has not changed.
    gAppearance = appearance;
    emit appearanceNotifier().appearanceChanged(appearance);
}

AppearanceNotifier& Theme::appearanceNotifier() {
    // Never deleted, so it is still there for objects destroyed during static destruction at exit.
    static AppearanceNotifier* notifier = new AppearanceNotifier; // lives for the process
    return *notifier;
}

} // namespace kv
