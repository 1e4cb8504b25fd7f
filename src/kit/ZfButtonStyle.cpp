/*
 * Maps a tone to its pair of colours and does the padding arithmetic for a filled button.
 * sizeFor() and contentRect() use the same margins in opposite directions, so content measured by
 * one fits the rectangle given by the other.
 */
#include "kit/ZfButtonStyle.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>

namespace kv {

const QFont& ZfButtonStyle::font() const { return Theme::labelStrong(); }

const QColor& ZfButtonStyle::foreground() const {
    switch (tone) {
    case ButtonTone::primary: return Theme::actionInk();
    case ButtonTone::success: return Theme::onSuccess();
    case ButtonTone::danger: return Theme::onDanger();
    }
    // Reached only by a value outside the cases above, which then looks like primary; background()
    // falls back the same way, so the pair still matches.
    return Theme::actionInk();
}

const QColor& ZfButtonStyle::background() const {
    switch (tone) {
    case ButtonTone::primary: return Theme::brandPrimary();
    case ButtonTone::success: return Theme::success();
    case ButtonTone::danger: return Theme::danger();
    }
    return Theme::brandPrimary();
}

QSizeF ZfButtonStyle::sizeFor(const QSizeF& content) const {
    // Content of 58 x 15 gives 80 x 27. Lower content still gives 27, because the minimum applies
    // after the padding.
    return {content.width() + kPadding.left() + kPadding.right(),
            std::max(kMinHeight, content.height() + kPadding.top() + kPadding.bottom())};
}

QRectF ZfButtonStyle::contentRect(const QRectF& bounds) const { return bounds - kPadding; }

void ZfButtonStyle::paintBackground(QPainter& painter, const QRectF& bounds, bool pressed) const {
    // Set in both cases and not restored, so a painter used for more than the button needs its own
    // save() and restore(). The antialiasing hint stays on as well.
    painter.setOpacity(pressed ? kPressedOpacity : 1.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(continuousRoundedRect(bounds, kCornerRadius), background());
}

} // namespace kv
