#include "updater/UpdateError.h"

namespace kv {

QString UpdateError::errorDescription() const {
    switch (kind) {
    case Case::invalidBundle: return payload;
    case Case::processFailed: return QStringLiteral("Couldn’t open the update installer. Try again later.");
    case Case::unavailable: return QStringLiteral("The update couldn’t be downloaded. Try again later.");
    case Case::checksumFailed: return QStringLiteral("The update couldn’t be verified. Try downloading it again.");
    case Case::missingApp: return QStringLiteral("The downloaded DMG did not contain Kestravine.app.");
    case Case::signatureFailed: return QStringLiteral("The downloaded app failed macOS code signature verification.");
    }
    return {};
}

} // namespace kv
