#pragma once
// One tracking choice of the Away section: an icon tile, the title and a violet switch on a rounded
// card whose colours follow the bound setting. Only the switch changes the setting.
#include "core/Binding.h"

#include <QWidget>

namespace kv {

class TextLabel;
class SymbolTile;
class VellinToggle;

class AwayToggleCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 11;

    AwayToggleCard(const QString& title, const QString& symbol, Binding<bool> isOn, QWidget* parent = nullptr);

    bool isOn() const;
    VellinToggle* toggle() const { return toggle_; }
    SymbolTile* icon() const { return icon_; }

public slots:
    // Re-reads the bound setting: the switch and the colours.
    void sync();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLook();

    Binding<bool> isOn_;
    SymbolTile* icon_;
    TextLabel* title_;
    VellinToggle* toggle_;
};

} // namespace kv
