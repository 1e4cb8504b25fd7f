#pragma once
// What every settings tab is handed: the shared objects, the panel's viewport and the panel's own
// view state. The panel owns the state; the objects outlive it.
#include <functional>

namespace kv {

class AppModel;
class AppSettings;
class EventStore;
class FolderChooser;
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
    // Ends the application through the shell's quit path (QCoreApplication::quit, which runs the
    // shell's termination and writes the history) when empty.
    std::function<void()> quit = {};
    // Asks the user for a folder; the in-process file dialog when null.
    FolderChooser* folderChooser = nullptr;
};

} // namespace kv
