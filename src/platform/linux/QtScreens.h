#pragma once
// The displays as Qt's screens report them. On Linux no display keeps a safe area of its own,
// so the top inset comes from a top bar alone.
#include "platform/ScreenInfo.h"

class QScreen;

namespace kv {

class QtScreens final : public Screens {
public:
    std::vector<ScreenInfo> all() const override;
    std::optional<ScreenInfo> main() const override;

    static ScreenInfo info(const QScreen& screen);
};

} // namespace kv
