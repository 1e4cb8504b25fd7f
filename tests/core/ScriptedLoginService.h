#pragma once
// A login-item service whose answers a test sets: whether a change succeeds and the status after it.
#include "platform/LoginItemService.h"

namespace kv::test {

class ScriptedLoginService final : public LoginItemService {
public:
    LoginItemStatus status() const override { return current; }
    bool registerApp() override {
        ++registers;
        if (!succeeds) return false;
        current = afterRegister;
        return true;
    }
    bool unregisterApp() override {
        ++unregisters;
        if (!succeeds) return false;
        current = LoginItemStatus::notRegistered;
        return true;
    }

    LoginItemStatus current = LoginItemStatus::notRegistered;
    LoginItemStatus afterRegister = LoginItemStatus::enabled;
    bool succeeds = true;
    int registers = 0, unregisters = 0;
};

} // namespace kv::test
