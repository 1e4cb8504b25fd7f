#pragma once
// The interface's shared colours and type sizes, read by name. Each token is made on its first
// read and kept for the life of the process. Sizes are logical pixels.
#include "kit/AdaptiveColor.h"
#include "platform/Appearance.h"

#include <QColor>
#include <QFont>

#include <optional>

namespace kv {

class AppearanceNotifier;

class Theme {
public:
    Theme() = delete;

    // Fixed colours, opaque sRGB.
    static const QColor& vellin();
    static const QColor& vellinTint();
    static const QColor& attention();
    static const QColor& actionInk();
    static const QColor& brandViolet();
    static const QColor& brandPrimary(); // the same colour as vellin
    static const QColor& window();
    static const QColor& tile();
    static const QColor& tileRaised();
    static const QColor& appIcon();
    static const QColor& textPrimary();
    static const QColor& textSecondary();
    static const QColor& onWhite();
    static const QColor& success();
    static const QColor& onSuccess();
    static const QColor& danger();
    static const QColor& onDanger();
    static const QColor& info();
    static const QColor& onInfo();
    // The system's purple and mint, in their dark-appearance values (capture alerts).
    static const QColor& systemPurple();
    static const QColor& systemMint();

    // Translucent white.
    static const QColor& chipSubtle();
    static const QColor& divider();
    static const QColor& textDisabled();

    // Colours of the Activity Inspector window, following the light or dark appearance.
    static const AdaptiveColor& inspectorTint();
    static const AdaptiveColor& inspectorCanvas();
    static const AdaptiveColor& inspectorText();

    // The system's orange (the status icon's dot while the sensor feed is not reporting).
    static const AdaptiveColor& systemOrange();

    // Fonts: the system face (Inter). Tokens without a weight carry none of their own, so a
    // weight a view applies afterwards takes effect.
    static const QFont& windowTitle();
    static const QFont& sectionTitle();
    static const QFont& labelStrong();
    static const QFont& value();
    static const QFont& label();
    static const QFont& caption();
    static const QFont& microStrong();
    static const QFont& micro();

    // The system font at a size and weight, for views that name one outside the tokens.
    static QFont systemFont(qreal pixelSize, std::optional<QFont::Weight> weight = std::nullopt);
    // The same size and weight in the monospaced face (JetBrains Mono), for digits of equal width.
    static QFont monospaced(const QFont& font);

    // The appearance the adaptive colours resolve for; light until a source says otherwise.
    static Appearance appearance();
    static void setAppearance(Appearance appearance);
    static AppearanceNotifier& appearanceNotifier();

    static constexpr const char* kSystemFamily = "Inter";
    static constexpr const char* kMonospacedFamily = "JetBrains Mono";
};

} // namespace kv
