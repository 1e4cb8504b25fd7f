#pragma once
// The views the shell hosts, each made by a factory from the shared objects it reads. A view that
// has not been built yet is a placeholder showing its name; a view that lands replaces its one
// line in `standard()`.
#include <QString>

#include <functional>

class QWidget;

namespace kv {

class AppModel;
class AppSettings;
class EventStore;
class LoginItem;
class PanelViewport;
class UpdateManager;

// What the content of a glass panel reads: the shared objects and its panel's viewport.
struct PanelEnvironment {
    AppModel& model;
    EventStore& store;
    AppSettings& settings;
    LoginItem& login;
    UpdateManager& updates;
    PanelViewport& viewport;
};

// What the History window reads.
struct HistoryEnvironment {
    AppModel& model;
    EventStore& store;
    AppSettings& settings;
};

struct ShellContent {
    using PanelFactory = std::function<QWidget*(const PanelEnvironment&)>;
    using HistoryFactory = std::function<QWidget*(const HistoryEnvironment&)>;
    using TabFactory = std::function<QWidget*()>;

    PanelFactory mainPanel;
    PanelFactory settingsPanel; // opens on its access section
    PanelFactory awayPanel;
    HistoryFactory history;
    TabFactory connections; // the Activity Inspector's "Network" tab
    TabFactory fileHolders; // its "Open Files" tab

    // The application's views.
    static ShellContent standard();
};

} // namespace kv
