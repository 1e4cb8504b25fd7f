#include "shell/InspectorWindow.h"

#include "inspector/InspectorViewStyle.h"
#include "kit/AppearanceNotifier.h"
#include "kit/FocusOrder.h"
#include "kit/Theme.h"
#include "shell/AppDelegate.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QLineEdit>
#include <QTabBar>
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
    QTabBar* bar = tabs_->tabBar();
    InspectorViewStyle::showFocusRing(bar, [bar] { return QRectF(bar->tabRect(bar->currentIndex())).adjusted(2, 2, -2, -2); });
    orderFocus();
    connect(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged, this, [this] { applyColors(); });
}

void InspectorWindow::orderFocus() {
    // A tab's search field first (where the window starts), then its other controls, then the tab
    // bar, then the tab's table; Tab from the table goes round to the first again.
    QTabBar* bar = tabs_->tabBar();
    // The tab widget would be a Tab stop of its own, where it stands in the chain, handing the focus
    // to the bar: the bar alone is the stop.
    tabs_->setFocusProxy(nullptr);
    tabs_->setFocusPolicy(Qt::NoFocus);
    const FocusGroup inPages = [this, bar](const QWidget* w) { return tabs_->isAncestorOf(w) && w != bar && !bar->isAncestorOf(w); };
    const auto isTable = [](const QWidget* w) { return qobject_cast<const QAbstractItemView*>(w) != nullptr; };
    const auto isField = [](const QWidget* w) { return qobject_cast<const QLineEdit*>(w) != nullptr; };
    kv::orderFocus(this, {[=](const QWidget* w) { return inPages(w) && isField(w); },
                          [=](const QWidget* w) { return inPages(w) && !isField(w) && !isTable(w); },
                          [bar](const QWidget* w) { return w == bar; },
                          [=](const QWidget* w) { return inPages(w) && isTable(w); }});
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
