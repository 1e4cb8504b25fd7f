#pragma once
// The settings panel's Away section (its content lands separately; until then a card naming it).
#include <QWidget>

namespace kv {

struct SettingsContext;

class AwayTab : public QWidget {
    Q_OBJECT
public:
    explicit AwayTab(SettingsContext& context, QWidget* parent = nullptr);
};

} // namespace kv
