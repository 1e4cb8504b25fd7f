/*
 * Picks a tracking card's icon and border colours from its on state, using one violet at two
 * strengths when on.
 */
#include "settings/AwayCardLook.h"

#include "kit/ColorMath.h"
#include "kit/Theme.h"

namespace kv {

AwayCardLook awayCardLook(bool on) {
    if (on)
        return {AwayColors::lightViolet(), withAlpha(AwayColors::violet(), 0.16), withAlpha(AwayColors::violet(), 0.26)};
    return {Theme::textSecondary(), withAlpha(Qt::white, 0.06), withAlpha(Qt::white, 0.09)};
}

} // namespace kv
