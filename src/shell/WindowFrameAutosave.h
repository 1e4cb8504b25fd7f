#pragma once
// Keeps a window's frame under a name in the user defaults: the saved frame comes back when the
// window is built, but only onto a display that is attached now; otherwise the window is centred
// on the main display. Every move and resize is saved.
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace kv {

class DefaultsStore;
class Screens;

class WindowFrameAutosave final : public QObject {
    Q_OBJECT
public:
    // Centres `window`, then restores the frame saved under `name`, if it fits a current display.
    WindowFrameAutosave(QWidget& window, DefaultsStore& defaults, QString name, Screens* screens);

    // The frame stored in `text` ("x y width height": the position of the window with its decoration
    // and the size of its inside, as move() and resize() take them), or none for anything else.
    static std::optional<QRect> parse(const QString& text);
    static QString format(const QRect& frame);
    // The frame to restore: the saved one when a display shows part of it.
    static std::optional<QRect> restorable(const std::optional<QRect>& saved, const std::vector<QRectF>& displays);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    DefaultsStore& defaults_;
    QString name_;
};

} // namespace kv
