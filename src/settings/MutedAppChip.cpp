/*
 * Paints an application's icon, name and mark in a capsule and runs the given callback on a click.
 * The chip keeps the bundle ID and asks AppInfo for the name each time it measures or paints. The
 * button text, accessible name and tooltip are stored copies, which refreshTexts() renews at
 * construction and before a tooltip shows. Hovering sets one flag, from which paintEvent() picks
 * symbol and colours. The chip does not remove itself: that is left to its owner.
 */
#include "settings/MutedAppChip.h"

#include "core/AppInfo.h"
#include "kit/Badges.h"
#include "kit/ColorMath.h"
#include "kit/FocusRing.h"
#include "kit/Symbol.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "settings/SettingsSurface.h"

#include <QEvent>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace kv {

namespace {

constexpr qreal kPadX = 9, kPadY = 6, kSpacing = 6, kSymbol = 9;

QFont nameFont() {
    QFont f = Theme::caption();
    f.setWeight(QFont::Medium);
    return f;
}

} // namespace

MutedAppChipLook MutedAppChipLook::of(bool hovered) {
    if (hovered)
        return {QStringLiteral("speaker.wave.2.fill"), Theme::vellin(), withAlpha(Qt::white, 0.13),
                withAlpha(Theme::vellin(), 0.45)};
    return {QStringLiteral("xmark"), Theme::textSecondary(), withAlpha(Qt::white, 0.07), withAlpha(Qt::white, 0.12)};
}

MutedAppChip::MutedAppChip(QString bundleID, std::function<void()> unmute, QWidget* parent)
    : QAbstractButton(parent), bundleID_(std::move(bundleID)), unmute_(std::move(unmute)) {
    setCursor(Qt::PointingHandCursor);
    FocusRing::track(this);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Calling an empty std::function throws, so a chip without a callback ignores the click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (unmute_) unmute_();
    });
    refreshTexts();
}

QString MutedAppChip::name() const { return AppInfo::name(bundleID_); }

QString MutedAppChip::unmuteText() const { return QStringLiteral("Unmute ") + name(); }

void MutedAppChip::refreshTexts() {
    const QString text = unmuteText();
    setAccessibleName(text);
    setText(text);
    // The tooltip is always rich text with the name escaped: a plain tooltip is guessed to be rich
    // text when the name holds something that looks like a tag.
    setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

bool MutedAppChip::event(QEvent* event) {
    // Must run before the base class, which shows the tooltip from the stored property.
    if (event->type() == QEvent::ToolTip) refreshTexts();
    return QAbstractButton::event(event);
}

QSize MutedAppChip::sizeHint() const {
    const TextLine n{name(), nameFont(), {}};
    // Has to match the steps in paintEvent(). The fixed parts are 9 + 18 + 6 + 6 + 2 + 9 = 50, to
    // which the widths of the name and the mark are added.
    const qreal w = kPadX + kIcon + kSpacing + n.width() + kSpacing + 2 + Symbol::side(kSymbol) + kPadX;
    const qreal h = kPadY + std::max(kIcon, n.height()) + kPadY;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize MutedAppChip::minimumSizeHint() const {
    // Leaves out the name and one spacing, so a narrow cell shortens the name's space and keeps
    // icon and mark.
    return {int(std::ceil(kPadX + kIcon + kSpacing + 2 + Symbol::side(kSymbol) + kPadX)), sizeHint().height()};
}

void MutedAppChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MutedAppChipLook l = MutedAppChipLook::of(hovered_);
    paintCapsule(painter, rect(), l.fill, l.border);
    const QString n = name();
    const QRectF icon(kPadX, (height() - kIcon) / 2, kIcon, kIcon);
    AppIconView::paint(painter, icon, AppIconView::iconFor(bundleID_), n);
    const qreal side = Symbol::side(kSymbol);
    const QRectF mark(width() - kPadX - side, (height() - side) / 2, side, side);
    Symbol::paint(painter, l.symbol, mark, kSymbol, l.symbolColor, QFont::Bold);
    const qreal x = icon.right() + kSpacing;
    // The name gets what lies between icon and mark. At the minimum width the mark starts near 35
    // and the name at 33, so 35 - 6 - 2 - 33 = -6, which is raised to 0.
    TextLine{n, nameFont(), Theme::textPrimary()}.paint(
        painter, QRectF(x, 0, std::max<qreal>(0, mark.left() - kSpacing - 2 - x), height()));
    FocusRing::paint(painter, this, rect(), height() / 2.0);
}

void MutedAppChip::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MutedAppChip::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kv
