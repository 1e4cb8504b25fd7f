#include "settings/FileDialogFolderChooser.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace kv {

QString FileDialogFolderChooser::desktopFolder() const {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

std::optional<QString> FileDialogFolderChooser::chooseFolder(const Request& request, QWidget* parent) {
    // Parented to the panel's window and kept above it: the glass panels float over other windows.
    QWidget* owner = parent ? parent->window() : nullptr;
    QFileDialog dialog(owner, request.title);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    if (!request.startFolder.isEmpty()) dialog.setDirectory(request.startFolder);
    // Modal from its first showing, so that it is raised and given focus before the loop runs.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.size() != 1) return std::nullopt;
    return chosen.front();
}

} // namespace kv
