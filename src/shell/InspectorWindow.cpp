#include "shell/InspectorWindow.h"

#include "inspector/InspectorViewStyle.h"
#include "kit/AppearanceNotifier.h"
#include "kit/Theme.h"
#include "shell/AppDelegate.h"

#include <QIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {
InspectorWindow::InspectorWindow(QWidget* connections, QWidget* fileHolders, QWidget* parent)
    : QWidget(parent, Qt::Tool), tabs_(new QTabWidget(this)) {
    setWindowTitle(kTitle);
    setFont(Theme::systemFont(13));
    tabs_->addTab(connections, QStringLiteral("Network"));
    tabs_->addTab(fileHolders, QStringLiteral("Open Files"));
    tabs_->setDocumentMode(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    setAutoFillBackground(true);
    setMinimumSize(AppDelegate::kConnectionsMinimum);
    resize(AppDelegate::kConnectionsSize);
    applyColors();
    connect(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged, this, [this] { applyColors(); });
}

void InspectorWindow::applyColors() {
    const QColor canvas = Theme::inspectorCanvas().current();
    const QColor text = Theme::inspectorText().current();
    const QColor tint = Theme::inspectorTint().current();
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, canvas);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, tint);
    setPalette(palette);
    tabs_->setTabIcon(0, InspectorViewStyle::symbolIcon(u"network", tint));
    tabs_->setTabIcon(1, InspectorViewStyle::symbolIcon(u"doc", tint));
}

} // namespace kv
