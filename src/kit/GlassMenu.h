#pragma once
// The menu the glass controls open: a rounded dark-glass card with the kit's hover colour and font,
// in place of the desktop style's square one. The keyboard works as in any menu (arrows move, Return
// chooses, Escape closes). Where no compositor runs, the rounded corners are cut out with a mask.
#include <QFont>
#include <QMenu>

namespace kv {

class GlassMenu final : public QMenu {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 10;
    static constexpr int kPadding = 5;
    static constexpr qreal kItemRadius = 6;

    // `font` is the font of the control that opens the menu.
    explicit GlassMenu(const QFont& font, QWidget* parent = nullptr);

    // Whether the corners are see-through (a compositor runs) rather than masked.
    bool isTranslucent() const { return translucent_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyShape();

    bool translucent_ = false;
};

} // namespace kv
