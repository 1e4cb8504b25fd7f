#pragma once
// The Activity Inspector window: two tabs, "Network" and "Open Files", in the inspector's colours,
// which follow the light or dark appearance.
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

    QTabWidget* tabs_;
};

} // namespace kv
