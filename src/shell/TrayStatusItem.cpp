#include "shell/TrayStatusItem.h"

#include "kit/AppearanceNotifier.h"
#include "kit/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace kv {

TrayStatusItem::TrayStatusItem(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler), poll_(&scheduler) {
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!onClick) return;
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) onClick(Click::left);
        else if (reason == QSystemTrayIcon::Context) onClick(Click::right);
    });
    connect(&Theme::appearanceNotifier(), &AppearanceNotifier::appearanceChanged, this, [this] {
        if (image_.isTemplate) applyIcon();
    });
    hasButton_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (!hasButton_) poll_.reset(scheduler_.every(kTrayPoll, [this] { lookForTray(); }, this));
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::lookForTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    poll_.cancel();
    hasButton_ = true;
    applyVisibility();
    if (onButtonAppeared) onButtonAppeared();
}

void TrayStatusItem::setVisible(bool visible) {
    visible_ = visible;
    applyVisibility();
}

void TrayStatusItem::applyVisibility() {
    // Qt refuses to show a tray icon without an image; the first image shows it.
    tray_.setVisible(hasButton_ && visible_ && !image_.square.empty());
}

void TrayStatusItem::setImage(const StatusImage& image) {
    image_ = image;
    applyIcon();
    applyVisibility();
}

QIcon TrayStatusItem::icon(const StatusImage& image, bool dark) {
    QIcon icon;
    for (const QImage& square : image.square)
        icon.addPixmap(QPixmap::fromImage(image.isTemplate ? tinted(square, dark) : square));
    return icon;
}

void TrayStatusItem::applyIcon() { tray_.setIcon(icon(image_, isDark())); }

void TrayStatusItem::setToolTip(const QString& text) { tray_.setToolTip(text); }

bool TrayStatusItem::isDark() const { return Theme::appearance() == Appearance::dark; }

std::optional<QRect> TrayStatusItem::geometry() const {
    const QRect r = tray_.geometry();
    if (!tray_.isVisible() || r.isEmpty()) return std::nullopt;
    return r;
}

QImage TrayStatusItem::tinted(const QImage& shape, bool dark) {
    if (shape.isNull()) return shape;
    QImage out = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), out.deviceIndependentSize()), dark ? Qt::white : Qt::black);
    return out;
}

} // namespace kv
