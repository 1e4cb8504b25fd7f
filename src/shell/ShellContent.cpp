#include "shell/ShellContent.h"

#include "settings/SettingsView.h"
#include "shell/PlaceholderRoot.h"

namespace kv {

ShellContent ShellContent::standard() {
    ShellContent c;
    c.mainPanel = [](const PanelEnvironment&) { return new PlaceholderRoot(QStringLiteral("Main panel")); };
    c.settingsPanel = [](const PanelEnvironment& env) { return new SettingsView(env, SettingsView::Section::access); };
    c.awayPanel = [](const PanelEnvironment&) { return new PlaceholderRoot(QStringLiteral("Away summary")); };
    c.history = [](const HistoryEnvironment&) { return new PlaceholderRoot(QStringLiteral("History")); };
    c.connections = [] { return new PlaceholderRoot(QStringLiteral("Network")); };
    c.fileHolders = [] { return new PlaceholderRoot(QStringLiteral("Open Files")); };
    return c;
}

} // namespace kv
