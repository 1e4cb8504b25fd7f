#pragma once
// Starting the application at login.

namespace kv {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual LoginItemStatus status() const = 0;
    // False when the change could not be made.
    virtual bool registerApp() = 0;
    virtual bool unregisterApp() = 0;
};

} // namespace kv
