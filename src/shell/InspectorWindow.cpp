#include "shell/InspectorWindow.h"

#include "kit/AppearanceNotifier.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"
#include "shell/AppDelegate.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {
namespace {

QIcon symbolIcon(QStringView name, const QColor& color) {
    constexpr int kSide = 16;
    QPixmap pixmap(kSide * 2, kSide * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Symbol::paint(p, name, QRectF(0, 0, kSide, kSide), 12, color);
    return QIcon(pixmap);
}

} // namespace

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
    tabs_->setTabIcon(0, symbolIcon(u"network", tint));
    tabs_->setTabIcon(1, symbolIcon(u"doc", tint));
}

} // namespace kv
