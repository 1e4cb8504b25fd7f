#pragma once
// The folder chooser on this desktop: Qt's own file dialog, in process. A portal's chooser would be
// another application, and turning to it would count as a click outside and close the glass panels.
#include "settings/FolderChooser.h"

namespace kv {

class FileDialogFolderChooser final : public FolderChooser {
public:
    QString desktopFolder() const override;

    std::optional<QString> chooseFolder(const Request& request, QWidget* parent) override;
};

} // namespace kv
