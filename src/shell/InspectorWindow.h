#pragma once
// The Activity Inspector window: two tabs, "Network" and "Open Files", in the inspector's colours,
// which follow the light or dark appearance. The keyboard goes through a tab's controls, then the
// tab bar, then the tab's table and out again, each showing the kit's focus ring.
#include <QWidget>

class QTabWidget;

namespace kv {

class InspectorWindow final : public QWidget {
    Q_OBJECT
public:
    InspectorWindow(QWidget* connections, QWidget* fileHolders, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }

    static inline const QString kTitle = QStringLiteral("Kestravine Activity Inspector");

private:
    void applyColors();
    void orderFocus();

    QTabWidget* tabs_;
};

} // namespace kv
