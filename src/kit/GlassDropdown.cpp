/*
 * Draws the capsule and opens a fresh menu from it by mouse or keyboard. Everything here works on
 * the index from currentIndex(): it picks the label that is painted and measured, and the menu row
 * that gets the check. A chosen row goes back through choose(), which the template front follows
 * with sync(), so the capsule is measured and painted again for the new label.
 */
#include "kit/GlassDropdown.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/GlassMenu.h"
#include "kit/Symbol.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace kv {
namespace {

QIcon checkmarkIcon() {
    // Drawn once, on first use, and shared by every dropdown: 32 pixels at ratio 2 give a sharp 16
    // × 16 icon, in the text colour of that moment.
    static const QIcon icon = [] {
        QPixmap pixmap(32, 32);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        Symbol::paint(p, u"checkmark", QRectF(0, 0, 16, 16), 12, Theme::textPrimary());
        return QIcon(pixmap);
    }();
    return icon;
}

} // namespace

GlassDropdownBase::GlassDropdownBase(QString title, QStringList labels, QWidget* parent)
    : GlassControl(std::move(title), parent), labels_(std::move(labels)) {}

QString GlassDropdownBase::currentLabel() const {
    const int i = currentIndex();
    return i >= 0 && i < labels_.size() ? labels_[i] : QString();
}

QSize GlassDropdownBase::sizeHint() const {
    // A label 60 wide gives 12 + 60 + 24 = 96, by 27 high.
    const qreal text = TextLine{currentLabel(), Theme::labelStrong(), {}}.width();
    return QSizeF(kLeading + text + kTrailing, kHeight).toSize();
}

void GlassDropdownBase::sync() {
    updateGeometry();
    update();
}

QMenu* GlassDropdownBase::buildMenu() {
    // The panels are dark whatever the desktop's appearance, and so is their menu, in the capsule's font.
    auto* menu = new GlassMenu(Theme::labelStrong(), this);
    const int current = currentIndex();
    for (int i = 0; i < labels_.size(); ++i) {
        QAction* action = menu->addAction(labels_[i]);
        if (i == current) action->setIcon(checkmarkIcon());
        // The index is captured by value, since the loop variable is gone when the action fires;
        // `this` as context drops the connection with the dropdown.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
    }
    return menu;
}

void GlassDropdownBase::openMenu() {
    QMenu* menu = buildMenu();
    // popup() returns at once, so the menu frees itself on closing; otherwise each opening would
    // leave another child behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// Accepted so that the press stops here instead of passing to the parent. The menu waits for the
// release, and dragging off the capsule before letting go cancels it.
void GlassDropdownBase::mousePressEvent(QMouseEvent* event) { event->accept(); }

void GlassDropdownBase::mouseReleaseEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openMenu();
    event->accept();
}

void GlassDropdownBase::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (isEnabled()) openMenu();
        event->accept();
        return;
    default: GlassControl::keyPressEvent(event);
    }
}

void GlassDropdownBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath capsule = continuousRoundedRect(r, r.height() / 2);
    p.fillPath(capsule, withAlpha(Qt::white, hovered() ? 0.13 : 0.08));
    // Half a pixel inwards, so that the 1-wide stroke stays inside the widget and fills whole
    // pixels.
    const QRectF edge = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.strokePath(continuousRoundedRect(edge, edge.height() / 2), QPen(withAlpha(Qt::white, hovered() ? 0.26 : 0.15), 1));
    TextLine{currentLabel(), Theme::labelStrong(), Theme::textPrimary()}.paint(
        p, r.adjusted(kLeading, 0, -kTrailing, 0));
    const qreal side = Symbol::side(kChevronSize);
    // In a capsule 96 wide the chevron ends at 87, and the label's area stops at 72.
    const QRectF chevron(r.right() - kChevronInset - side, r.center().y() - side / 2, side, side);
    Symbol::paint(p, u"chevron.up.chevron.down", chevron, kChevronSize,
                  hovered() ? Theme::vellin() : Theme::textSecondary(), QFont::DemiBold);
    FocusRing::paint(p, this, r, r.height() / 2);
}

} // namespace kv
