/*
 * Binds each kind of view the shell can show to a lambda that builds a fresh widget on every call,
 * so nothing is created until the shell asks for it.
 */
#include "shell/ShellContent.h"

#include "history/HistoryView.h"
#include "inspector/ConnectionsView.h"
#include "inspector/FileHoldersView.h"
#include "settings/SettingsView.h"
#include "shell/AwaySummaryView.h"
#include "shell/MainPanelView.h"

namespace kv {

ShellContent ShellContent::standard() {
    ShellContent c;
    c.mainPanel = [](const PanelEnvironment& env) { return new MainPanelView(env); };
    c.settingsPanel = [](const PanelEnvironment& env) { return new SettingsView(env, SettingsView::Section::access); };
    c.awayPanel = [](const PanelEnvironment& env) { return new AwaySummaryView(env); };
    // No parent is passed here or in the other factories, so whoever calls one has to place or
    // delete the widget it returns.
    c.history = [](const HistoryEnvironment& env) { return new HistoryView(env.model, env.store, env.settings); };
    c.connections = [] { return new ConnectionsView; };
    c.fileHolders = [] { return new FileHoldersView; };
    return c;
}

} // namespace kv
