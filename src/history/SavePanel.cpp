#include "history/SavePanel.h"

#include "kit/DarkPalette.h"
#include "kit/DialogFolders.h"
#include "kit/FocusKeeper.h"

#include <QFileDialog>
#include <QPointer>

namespace kv {

namespace {

// A window-modal file dialog shown with open(): the callback runs when it closes.
class DialogSavePanel final : public SavePanel {
public:
    void ask(QWidget* window, const QString& proposedName, const QString& typeName, const QString& suffix,
             Done done) override {
        auto* dialog = new QFileDialog(window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        FocusKeeper::returnFocus(dialog);
        // Drawn by Qt itself (no platform dialog here), it takes the dark windows' whole palette:
        // labels, the file list, the fields and the buttons all read on it.
        dialog->setPalette(darkPalette());
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(QStringLiteral("%1 (*.%2)").arg(typeName, suffix));
        dialog->setDefaultSuffix(suffix);
        dialog->setDirectory(DialogFolders::start());
        dialog->selectFile(proposedName);
        dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& file) {
            if (*answered) return;
            *answered = true;
            if (file.isEmpty()) {
                done(std::nullopt);
                return;
            }
            DialogFolders::remember(file);
            done(file);
        });
        QObject::connect(dialog, &QDialog::finished, dialog, [done, answered] {
            if (*answered) return;
            *answered = true;
            done(std::nullopt);
        });
        dialog->open();
    }
};

} // namespace

SavePanel& SavePanel::system() {
    static DialogSavePanel panel;
    return panel;
}

QString SavePanel::withSuffix(const QString& path, const QString& suffix) {
    const QString ending = u'.' + suffix;
    if (path.endsWith(ending, Qt::CaseInsensitive)) return path;
    return path + ending;
}

} // namespace kv
