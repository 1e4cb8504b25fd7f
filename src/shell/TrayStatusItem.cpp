/*
 * Puts the status item in the system tray. Two inputs meet here, the latest image and the ink
 * derived from the tray's palette and the desktop appearance; a change of either rebuilds the icon
 * with the stored copy of the other. While there is no tray the object polls for one, and the icon
 * stays hidden until a tray, an image and the wish to be visible have come together.
 */
#include "shell/TrayStatusItem.h"

#include "kit/AppearanceNotifier.h"
#include "kit/Theme.h"
#include "platform/linux/XcbTrayPalette.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace kv {

TrayStatusItem::TrayStatusItem(Scheduler& scheduler, std::unique_ptr<TrayPalette> palette, QObject* parent)
    : QObject(parent), scheduler_(scheduler),
      palette_(palette ? std::move(palette) : std::make_unique<XcbTrayPalette>()), poll_(&scheduler) {
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!onClick) return;
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) onClick(Click::left);
        else if (reason == QSystemTrayIcon::Context) onClick(Click::right);
    });
    ink_ = TrayInk::forTray(palette_->colors(), Theme::appearance());
    palette_->onChange = [this] { updateInk(); };
    connect(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged, this, [this] {
        // This works with the colours at hand now; a change reported later through `onChange` runs
        // the same update again.
        updateInk();
        palette_->reread();
    });
    hasButton_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (!hasButton_) poll_.reset(scheduler_.every(kTrayPoll, [this] { lookForTray(); }, this));
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::lookForTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    // The poll is started only in the constructor, so once it is cancelled here `onButtonAppeared`
    // does not fire a second time.
    poll_.cancel();
    hasButton_ = true;
    applyVisibility();
    // Called last, so that the listener finds the button present and the visibility applied.
    if (onButtonAppeared) onButtonAppeared();
}

void TrayStatusItem::setVisible(bool visible) {
    visible_ = visible;
    applyVisibility();
}

void TrayStatusItem::applyVisibility() {
    // Qt refuses to show a tray icon without an image; the first image shows it.
    const bool shown = tray_.isVisible();
    tray_.setVisible(hasButton_ && visible_ && !image_.square.empty());
    // The palette hears only of a change from hidden to shown, not of each call.
    if (!shown && tray_.isVisible()) palette_->iconShown();
}

void TrayStatusItem::setImage(const StatusImage& image) {
    image_ = image;
    applyIcon();
    applyVisibility();
}

std::vector<QImage> TrayStatusItem::squares(const StatusImage& image, const TrayInk& ink) {
    std::vector<QImage> out;
    for (const QImage& square : image.square) {
        // Coloured squares keep their own colours but still get the edge when the ink has one.
        const QImage inked = image.isTemplate ? TrayInk::tinted(square, ink.plain) : square;
        out.push_back(ink.edge ? TrayInk::outlined(inked, *ink.edge) : inked);
    }
    return out;
}

QIcon TrayStatusItem::icon(const StatusImage& image, const TrayInk& ink) {
    QIcon icon;
    for (const QImage& square : squares(image, ink)) icon.addPixmap(QPixmap::fromImage(square));
    return icon;
}

void TrayStatusItem::applyIcon() { tray_.setIcon(icon(image_, ink_)); }

void TrayStatusItem::updateInk() {
    const TrayInk next = TrayInk::forTray(palette_->colors(), Theme::appearance());
    // Palette and appearance events may leave the ink as it was; stopping here spares a rebuild
    // and a needless notification.
    if (next == ink_) return;
    ink_ = next;
    applyIcon();
    if (onAppearanceChanged) onAppearanceChanged();
}

void TrayStatusItem::setToolTip(const QString& text) { tray_.setToolTip(text); }

std::optional<QRect> TrayStatusItem::geometry() const {
    const QRect r = tray_.geometry();
    if (!tray_.isVisible() || r.isEmpty()) return std::nullopt;
    return r;
}

} // namespace kv
