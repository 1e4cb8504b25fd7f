#pragma once
// The settings panel's Away section: the Away mode switch on a card, and a two-column grid of the
// five kinds of device event Away mode records. The grid is inert and faded while Away mode is off,
// and every card keeps showing its own setting either way.
#include <QWidget>

#include <vector>

class QGraphicsOpacityEffect;

namespace kv {

struct SettingsContext;
class AwayToggleCard;
class VellinToggle;

class AwayTab : public QWidget {
    Q_OBJECT
public:
    explicit AwayTab(SettingsContext& context, QWidget* parent = nullptr);

    VellinToggle* awayToggle() const { return awayToggle_; }
    QWidget* grid() const { return grid_; }
    // The grid's opacity now: 1, or 0.45 while Away mode is off.
    double gridOpacity() const;
    const std::vector<AwayToggleCard*>& cards() const { return cards_; }

private:
    void refresh();

    SettingsContext& context_;
    VellinToggle* awayToggle_ = nullptr;
    QWidget* grid_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    std::vector<AwayToggleCard*> cards_;
};

} // namespace kv
