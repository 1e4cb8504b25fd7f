// The History window's actions: the rows' context menu, the export, the clear confirmation and the
// alerts that report on them.
#include "history/HistoryView.h"

#include "platform/PlatformWords.h"
#include "core/AppInfo.h"
#include "core/AppModel.h"
#include "core/EventStore.h"
#include "history/CsvExport.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryMenu.h"
#include "history/HistoryRow.h"
#include "kit/Theme.h"
#include "history/SavePanel.h"
#include "kit/AlertDialog.h"
#include "platform/FileViewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include "history/HistoryListView.h"
#include <QMenu>
#include <QAbstractButton>

namespace kv {

namespace {

// An app's name as a menu item shows it: the start of a very long one, and an ampersand is a letter,
// not a shortcut marker.
QString menuText(const QString& text) { return HistoryRow::shown(text).replace(u'&', QStringLiteral("&&")); }

void copyText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

QMenu* HistoryView::menuFor(int row, QWidget* parent) {
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    if (model_->item(row).kind == HistoryListModel::Kind::header) return nullptr;
    const WatchEvent& e = model_->event(row);
    auto* menu = new QMenu(parent);
    styleHistoryMenu(menu);
    if (e.captureFile) {
        const QString path = e.captureFile->path;
        menu->addAction(QStringLiteral("Copy file location"), menu, [path] { copyText(path); });
    }
    if (e.bundleID) {
        const QString id = *e.bundleID;
        const QString name = menuText(e.appName.value_or(e.title.value_or(id)));
        QPointer<EventStore> store(&store_);
        if (store_.trusted().contains(id)) {
            menu->addAction(QStringLiteral("Unmute alerts for ") + name, menu, [store, id] {
                if (store) store->unmute(id);
            });
        } else {
            menu->addAction(QStringLiteral("Mute alerts for ") + name, menu, [store, id] {
                if (store) store->mute(id);
            });
        }
        if (id != AppInfo::kSystemServices) {
            QPointer<HistoryView> self(this);
            menu->addAction(QStringLiteral("Ask ") + name + QStringLiteral(" to quit"), menu, [self, id] {
                if (self) self->showQuitNotice(self->appModel_.requestQuitApp(id).value_or(kQuitRequested));
            });
            if (const auto url = AppInfo::url(id)) {
                FileViewer* viewer = &fileViewer_;
                const QUrl location = *url;
                menu->addAction(PlatformWords::showInFolder(), menu, [viewer, location] { viewer->showItem(location); });
            }
            menu->addAction(PlatformWords::copyAppId(), menu, [id] { copyText(id); });
        }
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void HistoryView::showMenu(QPoint pos) {
    const QModelIndex index = list_->indexAt(pos);
    if (!index.isValid()) return;
    // The row's tile takes the click; the gap below it does not.
    const auto kind = model_->item(index.row()).kind;
    if (!delegate_->contentRect(list_->visualRect(index), kind).contains(pos)) return;
    popUpMenu(index.row(), list_->viewport()->mapToGlobal(pos));
}

void HistoryView::showMenuOfCurrent(const QModelIndex& index) {
    // From the keyboard the menu opens over the middle of the row's tile.
    const QRectF tile = delegate_->contentRect(list_->visualRect(index), model_->item(index.row()).kind);
    popUpMenu(index.row(), list_->viewport()->mapToGlobal(tile.center().toPoint()));
}

void HistoryView::popUpMenu(int row, QPoint globalPos) {
    QMenu* menu = menuFor(row, this);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

AlertDialog* HistoryView::makeAlert(const QString& title, const QString& message) {
    auto* box = new AlertDialog(title, message, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

void HistoryView::askToClear() {
    confirmClear_ = true;
    if (clearAlert_) return;
    AlertDialog* box = makeAlert(kClearTitle, kClearMessage);
    QAbstractButton* clear = box->addButton(QStringLiteral("Clear"), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    clearAlert_ = box;
    connect(box, &QDialog::finished, this, [this, box, clear] {
        const bool confirmed = box->clickedButton() == clear;
        confirmClear_ = false;
        if (confirmed) store_.clear();
    });
    box->open();
}

void HistoryView::exportCSV() {
    window()->raise();
    window()->activateWindow();
    QPointer<HistoryView> self(this);
    savePanel_.ask(window(), kExportName, QStringLiteral("CSV"), QStringLiteral("csv"),
                   [self](std::optional<QString> path) {
                       if (self && path && !path->isEmpty()) self->writeExport(SavePanel::withSuffix(*path, QStringLiteral("csv")));
                   });
}

void HistoryView::writeExport(const QString& path) {
    // The chip and the search text as they stand now that the panel has closed.
    QList<WatchEvent> rows = HistoryQuery::values(HistoryQuery::filtered(store_.events(), filter_, query_));
    QPointer<HistoryView> self(this);
    CsvExport::start(std::move(rows), path, this, [self](std::optional<QString> problem) {
        if (!self) return;
        if (problem) self->showExportProblem(*problem);
        emit self->exportFinished();
    });
}

void HistoryView::showExportProblem(const QString& problem) {
    showOneButtonAlert(exportAlert_, exportProblem_, kExportFailed, problem);
}

void HistoryView::showQuitNotice(const QString& notice) {
    // One quit alert for the whole list.
    showOneButtonAlert(quitAlert_, quitNotice_, kQuitTitle, notice);
}

void HistoryView::showOneButtonAlert(QPointer<AlertDialog>& alert, std::optional<QString>& state, const QString& title,
                                     const QString& message) {
    state = message;
    // A newer message replaces the text of the alert already shown.
    if (alert) {
        alert->setInformativeText(message);
        return;
    }
    AlertDialog* box = makeAlert(title, message);
    box->setDefaultButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    alert = box;
    // "OK" and any other way of closing clear the state the alert shows.
    connect(box, &QDialog::finished, this, [&state] { state.reset(); });
    box->open();
}

} // namespace kv
