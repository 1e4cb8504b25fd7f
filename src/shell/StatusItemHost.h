#pragma once
// The menu-bar item as the shell uses it: shown or hidden, an image, a tooltip, a highlight while a
// panel hangs from it, where it sits on screen, and its clicks. A host without a button (no tray
// on this desktop yet) shows nothing and sends no clicks until `onButtonAppeared`.
#include "shell/StatusIcon.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class StatusItemHost {
public:
    enum class Click { left, right };

    virtual ~StatusItemHost() = default;

    // Whether the item has a button: something on screen that can show an image and be clicked.
    virtual bool hasButton() const = 0;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    // Shows the image the host's slot takes (the menu-bar image or its square form). A template image
    // is tinted to fit the menu bar's appearance by the host.
    virtual void setImage(const StatusImage& image) = 0;
    // Tooltip and accessible name, shown as plain text.
    virtual void setToolTip(const QString& text) = 0;
    virtual void setHighlighted(bool highlighted) = 0;
    // Whether the button's appearance is dark now.
    virtual bool isDark() const = 0;
    // The button on screen (logical pixels, y down), when it is shown and the host tells.
    virtual std::optional<QRect> geometry() const = 0;

    // Left and right clicks on the button.
    std::function<void(Click)> onClick;
    // The button came into being after the item was created (a tray appeared).
    std::function<void()> onButtonAppeared;
    // The button's appearance changed by itself (the tray's colours): `isDark()` may tell otherwise.
    // A template image is tinted anew by the host.
    std::function<void()> onAppearanceChanged;
};

} // namespace kv
