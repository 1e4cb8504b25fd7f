#pragma once
// What the content of a glass panel reads: the shared objects the shell hands every panel, and the
// panel's own viewport. The objects outlive the panel.

namespace kv {

class AppModel;
class AppSettings;
class EventStore;
class LoginItem;
class PanelViewport;
class UpdateManager;

struct PanelEnvironment {
    AppModel& model;
    EventStore& store;
    AppSettings& settings;
    LoginItem& login;       // the model's login item
    UpdateManager& updates; // the model's updater
    PanelViewport& viewport;
};

} // namespace kv
