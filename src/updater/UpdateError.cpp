/*
 * Turns a failure's kind into the text for the user: fixed here, supplied by PlatformWords, or the
 * payload itself for invalidBundle.
 */
#include "updater/UpdateError.h"
#include "platform/PlatformWords.h"

namespace kv {

QString UpdateError::errorDescription() const {
    switch (kind) {
    case Case::invalidBundle: return payload;
    case Case::processFailed: return QStringLiteral("Couldn’t open the update installer. Try again later.");
    case Case::unavailable: return QStringLiteral("The update couldn’t be downloaded. Try again later.");
    case Case::checksumFailed: return QStringLiteral("The update couldn’t be verified. Try downloading it again.");
    case Case::missingApp: return PlatformWords::updateMissingApp();
    case Case::signatureFailed: return PlatformWords::updateSignatureFailed();
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {};
}

} // namespace kv
