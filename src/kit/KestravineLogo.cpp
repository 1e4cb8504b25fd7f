#include "kit/KestravineLogo.h"

#include "kit/SVGPath.h"

namespace kv {

const char* const KestravineLogo::kMarkData =
    "M20 0 H60 C71.045695 0 80 8.954305 80 20 V22 H48 C38.611159 22 31 29.611159 31 39 V50 C31 57.3 34.7 62 43 62 C45.761424 62 48 59.761424 48 57 C48 54.238576 45.761424 52 43 52 C41.8 52 41 50.8 41 50 V39 C41 35.134007 44.134007 32 48 32 H80 V59 C80 70.045695 71.045695 79 60 79 H20 C8.954305 79 0 70.045695 0 59 V20 C0 8.954305 8.954305 0 20 0 Z";

const char* const KestravineLogo::kRouteData = "M80 27 H48 C41.37258 27 36 32.37258 36 39 V50 Q36 57 43 57";

const QPainterPath& KestravineLogo::mark() {
    static const QPainterPath path = SVGPath::parse(QString::fromLatin1(kMarkData));
    return path;
}

const QPainterPath& KestravineLogo::route() {
    static const QPainterPath path = SVGPath::parse(QString::fromLatin1(kRouteData));
    return path;
}

} // namespace kv
