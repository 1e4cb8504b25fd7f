#pragma once
// What every settings tab is handed: the shared objects, the panel's viewport and the panel's own
// view state. The panel owns the state; the objects outlive it.
namespace kv {

class AppModel;
class AppSettings;
class EventStore;
class LoginItem;
class PanelViewport;
class SettingsViewState;
class UpdateManager;

struct SettingsContext {
    AppModel& model;
    AppSettings& settings;
    EventStore& store;
    LoginItem& login;
    UpdateManager& updates;
    PanelViewport& viewport;
    SettingsViewState& state;
};

} // namespace kv
