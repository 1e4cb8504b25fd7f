#pragma once
// The settings panel's Permissions section (its content lands separately; until then a card naming it).
#include <QWidget>

namespace kv {

struct SettingsContext;

class PermissionsTab : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsTab(SettingsContext& context, QWidget* parent = nullptr);
};

} // namespace kv
