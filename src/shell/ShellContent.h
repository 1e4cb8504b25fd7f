#pragma once
// The views the shell hosts, each made by a factory from the shared objects it reads: `standard()`
// gives the application's own views, and tests hand stand-ins.
#include "core/HistoryEnvironment.h"
#include "kit/PanelEnvironment.h"

#include <functional>

class QWidget;

namespace kv {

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
