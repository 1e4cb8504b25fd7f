#pragma once
// Whether the application starts at login, and a short notice when a change failed. The activity
// model makes the one instance from the service in its parts and keeps it for the life of the process.
#include "platform/LoginItemService.h"
#include "platform/PlatformWords.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kv {

class LoginItem : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailedNotice = PlatformWords::loginItemFailed();
    static inline const QString kApprovalNotice = PlatformWords::loginItemApproval();

    // Reads the service's status at once.
    explicit LoginItem(std::unique_ptr<LoginItemService> service, QObject* parent = nullptr);
    ~LoginItem() override;

    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool enabled);
    std::optional<QString> notice() const { return notice_; }
    void setNotice(std::optional<QString> notice);

    // The service's status now; only `enabled` counts as enabled.
    LoginItemStatus status() const { return service_->status(); }

    // Registers (true) or unregisters (false) the application as a login item.
    void set(bool enabled);

signals:
    void isEnabledChanged(bool enabled);
    void noticeChanged(std::optional<QString> notice);

private:
    std::unique_ptr<LoginItemService> service_;
    bool isEnabled_ = false;
    std::optional<QString> notice_;
};

} // namespace kv
