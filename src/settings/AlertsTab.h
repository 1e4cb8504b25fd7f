#pragma once
// The settings panel's Alerts section (its content lands separately; until then a card naming it).
#include <QWidget>

namespace kv {

struct SettingsContext;

class AlertsTab : public QWidget {
    Q_OBJECT
public:
    explicit AlertsTab(SettingsContext& context, QWidget* parent = nullptr);
};

} // namespace kv
