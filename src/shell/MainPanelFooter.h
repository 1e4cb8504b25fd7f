#pragma once
// The main panel's dock: the Away mode switch, a separator, "Inspect" and the settings button.
// Holds `MainPanelFooter` and `DockSeparator`.
#include <QWidget>

class QAbstractButton;

namespace kv {

class AppModel;
class AppSettings;
class ZfToggle;

// The thin upright capsule between the switch and the buttons.
class DockSeparator : public QWidget {
    Q_OBJECT
public:
    explicit DockSeparator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

struct MainPanelFooter {
    static inline const QColor kAwayTint = QColor(158, 107, 255);

    QWidget* awayLabel = nullptr;
    ZfToggle* awayToggle = nullptr;
    DockSeparator* separator = nullptr;
    QAbstractButton* inspect = nullptr;
    QAbstractButton* settingsButton = nullptr;

    // Makes the pieces, in dock order; the buttons call the model's slots when they are set.
    static MainPanelFooter make(AppModel& model, AppSettings& settings);
    QList<QWidget*> widgets() const;
};

} // namespace kv
