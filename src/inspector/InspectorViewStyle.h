#pragma once
// The type sizes and colours the inspector's tabs share. Colours follow the light or dark appearance:
// read them again when the theme's appearance changes.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QStringView>

#include <functional>

class QLabel;
class QWidget;

namespace kv {

class InspectorViewStyle {
public:
    InspectorViewStyle() = delete;

    static QFont title(QFont::Weight weight); // title-2, 17 px
    static QFont body();                      // 13 px
    static QFont caption();                   // 10 px

    static QColor text();
    static QColor secondary(); // the window's text at half opacity
    static QColor warning();   // the system's orange

    // A named symbol as a 16-point icon.
    static QIcon symbolIcon(QStringView name, const QColor& color);

    // The colours a tab sets beyond the window's own: banded table rows, placeholder text and
    // disabled controls.
    static void applyPalette(QWidget& tab);

    // Calls `apply` now and again whenever the appearance changes, while `owner` lives.
    static void followAppearance(QWidget* owner, std::function<void()> apply);

    // A label showing `text` as it stands, never as markup.
    static QLabel* label(const QString& text, const QFont& font, QWidget* parent);

    // Gives a standard control the kit's focus ring in the inspector's tint, around `shape()` (the
    // control as a whole when no shape is given).
    static void showFocusRing(QWidget* control, std::function<QRectF()> shape = {});

    // Gives `widget` the text colour for its foreground.
    static void setForeground(QWidget& widget, const QColor& color);
};

} // namespace kv
