#pragma once
// The settings panel's General section (its content lands separately; until then a card naming it).
#include <QWidget>

namespace kv {

struct SettingsContext;

class GeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(SettingsContext& context, QWidget* parent = nullptr);
};

} // namespace kv
