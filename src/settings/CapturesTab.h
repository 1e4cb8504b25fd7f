#pragma once
// The settings panel's Captures section (its content lands separately; until then a card naming it).
#include <QWidget>

namespace kv {

struct SettingsContext;

class CapturesTab : public QWidget {
    Q_OBJECT
public:
    explicit CapturesTab(SettingsContext& context, QWidget* parent = nullptr);
};

} // namespace kv
