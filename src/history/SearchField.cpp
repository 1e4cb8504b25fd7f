/*
 * Lays a transparent line edit over a tile that the parent widget paints itself, with the symbol
 * to the left of the text. The layout's left margin and the symbol's rectangle in paintEvent come
 * from the same constants, so text and symbol keep clear of each other only while both use them.
 * Keyboard focus passes to the line edit by proxy, and the event filter turns its focus changes
 * into repaints of the parent, which then decides afresh whether to draw the ring.
 */
#include "history/SearchField.h"

#include "history/HistoryMenu.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/Symbol.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {

const QString kSymbol = QStringLiteral("magnifyingglass");

// Rounded up to whole pixels because layout margins are integers; the margin, the minimum width
// and the painted rectangle then agree.
int symbolSide() { return int(std::ceil(Symbol::side(SearchField::kSymbolSize))); }

} // namespace

SearchField::SearchField(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(minimumSizeHint().width());
    setFixedHeight(int(kHeight));
    edit_->setFrame(false);
    edit_->setPlaceholderText(kPlaceholder);
    edit_->setFont(Theme::label());
    edit_->setAccessibleName(kPlaceholder);
    QPalette pal = edit_->palette();
    // Qt picks a palette group by the widget's state, so each is set: one left out would bring
    // back its own base colour, for instance once the window goes inactive.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Text, Theme::textPrimary());
        pal.setColor(group, QPalette::PlaceholderText, Theme::textSecondary());
    }
    edit_->setPalette(pal);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kPadding) + symbolSide() + int(kSpacing), 0, int(kPadding), 0);
    row->setSpacing(0);
    row->addWidget(edit_);
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    // The custom policy lets the standard menu be styled before it opens. The caller owns that
    // menu, hence the deletion on close.
    edit_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit_, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        QMenu* menu = edit_->createStandardContextMenu();
        styleHistoryMenu(menu);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(edit_->mapToGlobal(pos));
    });
}

bool SearchField::showsRing() const { return edit_->hasFocus(); }

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    // The ring lies outside the line edit, on this widget, which a focus change in the child need
    // not repaint. The event is only observed here and still reaches the line edit.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

QSize SearchField::sizeHint() const { return QSize(200, int(kHeight)); }

QSize SearchField::minimumSizeHint() const {
    // The least width that shows the whole placeholder: the padding, the symbol, and the line
    // edit's text with its inner margins and the cursor.
    const qreal placeholder = TextLine{kPlaceholder, Theme::label(), {}}.width();
    const int edit = int(std::ceil(placeholder)) + 2 * kEditTextMargin + 2;
    return QSize(int(2 * kPadding) + symbolSide() + int(kSpacing) + edit, int(kHeight));
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), Theme::tile());
    const qreal side = symbolSide();
    Symbol::paint(p, kSymbol, QRectF(kPadding, (height() - side) / 2.0, side, side), kSymbolSize, Theme::textSecondary(),
                  QFont::DemiBold);
    if (showsRing()) FocusRing::draw(p, QRectF(rect()), QRectF(rect()), kCornerRadius, FocusRing::color());
}

} // namespace kv
