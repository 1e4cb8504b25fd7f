/*
 * Frames a single content widget, edge to edge, in a tool window with a fixed dark background.
 */
#include "shell/HistoryWindow.h"

#include "shell/AppDelegate.h"

#include <QVBoxLayout>

namespace kv {

HistoryWindow::HistoryWindow(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle(kTitle);
    // Closing only hides the window, so the content keeps its state for the next showing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window is dark whatever the desktop: rgb(23, 17, 34).
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(23, 17, 34));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of this window, which then deletes it.
    layout->addWidget(content);
    setMinimumSize(AppDelegate::kHistoryMinimum);
    resize(AppDelegate::kHistorySize);
}

} // namespace kv
