#include "settings/FileDialogFolderChooser.h"

#include "kit/DialogFolders.h"
#include "kit/FocusKeeper.h"

#include <QFileDialog>
#include <QFileInfo>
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
    FocusKeeper::returnFocus(&dialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    // The folder the request names while it exists, else the one last used, else the home folder.
    const bool named = !request.startFolder.isEmpty() && QFileInfo(request.startFolder).isDir();
    dialog.setDirectory(named ? request.startFolder : DialogFolders::start());
    // Modal from its first showing, so that it is raised and given focus before the loop runs.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.size() != 1) return std::nullopt;
    DialogFolders::remember(chosen.front());
    return chosen.front();
}

} // namespace kv
