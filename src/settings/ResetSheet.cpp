/*
 * Covers its parent with a dimmed layer and a centred card that offers two choices. When shown it
 * places the card and takes the focus, which brings Escape and Tab to its own handlers; resizing
 * places the card again. The buttons and Escape only call onReset or onCancel, so the effect and
 * the closing are up to whoever sets them. Focus moves in a closed ring between the two buttons
 * while the sheet is visible.
 */
#include "settings/ResetSheet.h"

#include "kit/ColorMath.h"
#include "kit/FocusKeeper.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsSurface.h"
#include "settings/WrappingText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kCardWidth = 300;

// The sheet's card: the panel's dark tile with the card border.
class SheetCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintSurface(painter, rect(), 14, Theme::tile(), withAlpha(Qt::white, 0.12));
    }
};

} // namespace

ResetSheet::ResetSheet(QWidget* parent) : QWidget(parent), card_(new SheetCard(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kTitle);
    // Closed, it gives the focus back to the button that opened it.
    FocusKeeper::returnFocus(this);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(8);
    for (auto* text : {new WrappingText(kTitle, Theme::systemFont(13, QFont::Bold), Theme::textPrimary(), card_),
                       new WrappingText(kMessage, Theme::caption(), Theme::textSecondary(), card_)}) {
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
    }
    column->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    reset_ = new ZfButton(ZfButtonLabel{QStringLiteral("Reset"), std::nullopt, std::nullopt},
                          ZfButtonStyle{ButtonTone::danger, true}, card_);
    cancel_ = new SettingsPillButton(ZfButtonLabel{QStringLiteral("Cancel"), std::nullopt, std::nullopt},
                                     SettingsPillButtonStyle{SettingsPillButtonStyle::Tone::neutral, false, true},
                                     card_);
    // Tab focus only: a click on a button does not move the keyboard focus to it.
    reset_->setFocusPolicy(Qt::TabFocus);
    cancel_->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(reset_, 1);
    buttons->addWidget(cancel_, 1);
    column->addLayout(buttons);
    connect(reset_, &QAbstractButton::clicked, this, [this] {
        // Checked at the time of the click, so the callback may be set after construction; unset,
        // the click does nothing.
        if (onReset) onReset();
    });
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });
}

QRectF ResetSheet::cardRect() const { return card_->geometry(); }

// Centres the card at its fixed width, with the height its wrapped texts need at that width. In a
// sheet of 500 by 400 a card 160 high lands at x = 100, y = 120; in one only 120 high, y would be
// -20 and is held at 0, so the title stays in view.
void ResetSheet::placeCard() {
    const int h = card_->layout()->heightForWidth(kCardWidth);
    // A layout in which nothing depends on the width reports -1, and the size hint then gives the
    // height.
    const int height = h > 0 ? h : card_->sizeHint().height();
    card_->setGeometry((width() - kCardWidth) / 2, std::max(0, (this->height() - height) / 2), kCardWidth, height);
}

void ResetSheet::resizeEvent(QResizeEvent* event) {
    placeCard();
    QWidget::resizeEvent(event);
}

void ResetSheet::showEvent(QShowEvent* event) {
    placeCard();
    setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

bool ResetSheet::event(QEvent* event) {
    // Escape belongs to the sheet while it shows: it cancels here rather than closing the panel.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press instead of
        // triggering a shortcut; keyPressEvent() then cancels.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// QWidget passes this call from a focused child up to its parent, so Tab pressed on either button
// is decided here as well.
bool ResetSheet::focusNextPrevChild(bool next) {
    // A sheet that is going away hands the focus on as any widget does.
    if (!isVisible()) return QWidget::focusNextPrevChild(next);
    QWidget* const order[] = {cancel_, reset_};
    QWidget* current = QApplication::focusWidget();
    int at = current == order[0] ? 0 : current == order[1] ? 1 : -1;
    // From the sheet itself, Tab starts on Cancel and Backtab on Reset.
    at = at < 0 ? (next ? 0 : 1) : (at + 1) % 2;
    order[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True reports the move as done, which keeps the search from going on into the panel below.
    return true;
}

void ResetSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (onCancel) onCancel();
        return;
    }
    // Return and Enter choose nothing: the destructive button is never the default.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QWidget::keyPressEvent(event);
}

void ResetSheet::setDimmedArea(const QPainterPath& area) {
    dimmed_ = area;
    update();
}

void ResetSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor dim = withAlpha(Theme::window(), 0.72);
    // Until setDimmedArea() is given a path the whole rectangle is dimmed; a path is filled with
    // antialiasing because its edge may be curved.
    if (dimmed_.isEmpty()) {
        painter.fillRect(rect(), dim);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(dimmed_, dim);
}

} // namespace kv
