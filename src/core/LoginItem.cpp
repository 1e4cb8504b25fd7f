/*
 * Switches the login item through the service, then takes the enabled state from the service's
 * status rather than from the request.
 */
#include "core/LoginItem.h"

namespace kv {

LoginItem::LoginItem(std::unique_ptr<LoginItemService> service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {
    Q_ASSERT(service_);
    setIsEnabled(status() == LoginItemStatus::enabled);
}

LoginItem::~LoginItem() = default;

void LoginItem::setIsEnabled(bool enabled) {
    isEnabled_ = enabled;
    emit isEnabledChanged(enabled);
}

void LoginItem::setNotice(std::optional<QString> notice) {
    notice_ = notice;
    emit noticeChanged(notice_);
}

void LoginItem::set(bool enabled) {
    setNotice(std::nullopt);
    const bool done = enabled ? service_->registerApp() : service_->unregisterApp();
    if (!done) setNotice(kFailedNotice);
    const LoginItemStatus now = status();
    setIsEnabled(now == LoginItemStatus::enabled);
    // Comes last, so that it replaces the failure notice when registering answered false but the
    // status says approval is needed.
    if (enabled && now == LoginItemStatus::requiresApproval) setNotice(kApprovalNotice);
}

} // namespace kv
