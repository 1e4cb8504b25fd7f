#include "kit/GlassPanel.h"

#include "platform/linux/XcbCompositor.h"

#include <QKeyEvent>

namespace kv {

GlassPanel::GlassPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Not a Tab stop itself, where nothing would show the focus: keys still come here when no
    // control holds the focus (Escape closes), and Tab goes to the first control.
    setFocusPolicy(Qt::NoFocus);
}

void GlassPanel::orderFrontAndFocus() {
    if (!isVisible()) show();
    raise();
    activateWindow();
}

void GlassPanel::showEvent(QShowEvent* event) {
    if (!placedOnAllDesktops_) {
        placedOnAllDesktops_ = true;
        showOnAllDesktops(std::uintptr_t(winId()));
    }
    QWidget::showEvent(event);
}

void GlassPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kv
