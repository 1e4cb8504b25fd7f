/*
 * Lets the user pick a file or a folder in one dialog: the file mode filters what may be chosen,
 * and accept() lets a single selected folder through before QFileDialog's own handling.
 */
#include "inspector/ItemChooserView.h"

#include "kit/DialogFolders.h"
#include "kit/FocusKeeper.h"

#include <QFileInfo>

namespace kv {

ItemChooserView::ItemChooserView(QWidget* parent) : QFileDialog(parent) {
    // Qt's own dialog: the platform's would never ask this one whether a folder may be accepted.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setModal(true);
    setDirectory(DialogFolders::start());
    FocusKeeper::returnFocus(this);
}

void ItemChooserView::accept() {
    const QStringList chosen = selectedFiles();
    // In this mode QFileDialog::accept() would enter the folder instead of finishing, so the call
    // goes past it to QDialog.
    if (chosen.size() == 1 && QFileInfo(chosen.first()).isDir()) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

std::optional<QString> ItemChooserView::choose(QWidget* parent) {
    ItemChooserView dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    DialogFolders::remember(chosen.first());
    return chosen.first();
}

} // namespace kv
