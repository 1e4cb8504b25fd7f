/*
 * Builds the alert from two labels and a row of buttons, and records which button ended it. Adding
 * a button or changing the message runs `fit`, which fixes the window at the width from
 * `naturalWidth` and the height the wrapped texts then need. `buttons_` and `roles_` grow together
 * and share an index; role lookup, starting focus and cancelling rely on that. A click stores
 * `clicked_` and then closes, while Escape and the window's close button go through `reject`,
 * which fills it in. Set the default button before showing, because `showEvent` picks the focus.
 */
#include "kit/AlertDialog.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/DarkPalette.h"
#include "kit/FocusKeeper.h"
#include "kit/FocusRing.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "kit/ZfButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The cancelling button: the label on a raised tile with a faint border, the filled buttons' size.
class QuietButton final : public QAbstractButton {
public:
    // Takes its font, size and corner radius from `ZfButtonStyle`, so it lines up with the filled
    // buttons beside it.
    QuietButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setFont(ZfButtonStyle{}.font());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        FocusRing::track(this);
    }
    QSize sizeHint() const override {
        const QSizeF s = ZfButtonStyle{}.sizeFor(QSizeF(TextLine{text(), font(), {}}.width(), TextLine{text(), font(), {}}.height()));
        return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity is set before anything is drawn, so tile, border, label and focus ring dim
        // together while the button is held down.
        if (isDown()) p.setOpacity(ZfButtonStyle::kPressedOpacity);
        // Half a pixel in on each side keeps the 1-pixel border inside the widget: at a width of
        // 100 the path runs from 0.5 to 99.5 and its stroke covers 0 to 100.
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ZfButtonStyle::kCornerRadius);
        p.fillPath(shape, Theme::tileRaised());
        p.strokePath(shape, QPen(withAlpha(Qt::white, 0.12), 1));
        TextLine{text(), font(), Theme::textPrimary()}.paint(p, QRectF(rect()), Qt::AlignHCenter);
        FocusRing::paint(p, this, rect(), ZfButtonStyle::kCornerRadius);
    }
};

} // namespace

AlertDialog::AlertDialog(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent), title_(new QLabel(title, this)), message_(new QLabel(message, this)) {
    setPalette(darkPalette());
    setAutoFillBackground(true);
    setWindowTitle(title);
    setAccessibleName(title);
    FocusKeeper::returnFocus(this);
    for (QLabel* label : {title_, message_}) {
        // Plain text shows any markup in a title or message literally instead of rendering it.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    title_->setFont(Theme::systemFont(13, QFont::Bold));
    message_->setFont(Theme::label());
    QPalette secondary = message_->palette();
    // A QLabel draws its text with the WindowText role, so that is the one to change for the
    // dimmer message.
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    message_->setPalette(secondary);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMarginH, kMarginTop, kMarginH, kMarginBottom);
    column->setSpacing(kSpacing);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addSpacing(6);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->setSpacing(kSpacing);
    column->addLayout(buttonRow_);
    fit();
}

// Picks the button's look from its role: any role other than destructive, accept or yes gets the
// quiet tile. The dialog is the parent and owns the button.
QAbstractButton* AlertDialog::addButton(const QString& text, Role role) {
    QAbstractButton* button = nullptr;
    if (role == QMessageBox::DestructiveRole)
        button = new ZfButton(ZfButtonLabel{text, std::nullopt, std::nullopt}, ZfButtonStyle{ButtonTone::danger, true}, this);
    else if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole)
        button = new ZfButton(ZfButtonLabel{text, std::nullopt, std::nullopt}, ZfButtonStyle{ButtonTone::primary, true}, this);
    else
        button = new QuietButton(text, this);
    // Tab reaches the buttons but a mouse click does not move focus onto them; `setFocus` in
    // `showEvent` still works.
    button->setFocusPolicy(Qt::TabFocus);
    buttons_.append(button);
    roles_.append(role);
    buttonRow_->addWidget(button, 1);
    connect(button, &QAbstractButton::clicked, this, [this, button, role] {
        // Stored before the dialog closes, so code that runs on `finished`, `accepted` or
        // `rejected` can already read `clickedButton`.
        clicked_ = button;
        if (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole) accept();
        else QDialog::reject();
    });
    fit();
    return button;
}

QString AlertDialog::text() const { return title_->text(); }

QString AlertDialog::informativeText() const { return message_->text(); }

void AlertDialog::setInformativeText(const QString& message) {
    message_->setText(message);
    fit();
}

// A pointer that was not added here, null included, gives InvalidRole.
AlertDialog::Role AlertDialog::buttonRole(QAbstractButton* button) const {
    const qsizetype i = buttons_.indexOf(button);
    return i < 0 ? QMessageBox::InvalidRole : roles_[i];
}

// The message has no say in the width; it wraps to whatever results. With a title 300 wide and two
// buttons of 100, the title asks for 300 + 40 + 8 = 348 and the buttons for 40 + 8 + 200 = 248, so
// the alert is 348 wide.
int AlertDialog::naturalWidth() const {
    // The title on one line if it can be, the buttons side by side at their own widths.
    const int title = int(std::ceil(TextLine{title_->text(), title_->font(), {}}.width())) + 2 * kMarginH + 8;
    // There is one gap fewer than there are buttons; the floor of 0 covers the constructor's call
    // to `fit`, when there are none.
    int buttons = 2 * kMarginH + std::max<int>(0, int(buttons_.size()) - 1) * kSpacing;
    for (QAbstractButton* b : buttons_) buttons += b->sizeHint().width();
    int maxWidth = kMaxWidth;
    if (const QScreen* screen = this->screen()) maxWidth = std::min(maxWidth, screen->availableGeometry().width());
    // `std::clamp` needs its lower bound no higher than its upper. On a screen 300 wide both
    // become 300, where a plain `kMinWidth` of 340 would break that rule.
    return std::clamp(std::max({kMinWidth, title, buttons}), std::min(kMinWidth, maxWidth), maxWidth);
}

void AlertDialog::fit() {
    const int width = naturalWidth();
    layout()->activate();
    // Wrapped labels make the height depend on the width. A layout without that dependency answers
    // -1, and the size hint's height is used below.
    const int height = layout()->heightForWidth(width);
    setFixedSize(width, height > 0 ? height : layout()->sizeHint().height());
}

// Tries the default button, then the first cancelling one, then the first that is not destructive.
// With a destructive button set as default beside a cancelling one, the cancelling one is
// returned.
QAbstractButton* AlertDialog::firstFocus() const {
    if (default_ && buttonRole(default_) != QMessageBox::DestructiveRole) return default_;
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        if (roles_[i] == QMessageBox::RejectRole) return buttons_[i];
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        if (roles_[i] != QMessageBox::DestructiveRole) return buttons_[i];
    return nullptr;
}

void AlertDialog::showEvent(QShowEvent* event) {
    // Fitted again because the width limit depends on the screen the alert is on, which may have
    // changed since the last fit.
    fit();
    // Left to itself the dialog would give focus to the first button that takes it, and Space presses
    // the focused button: with the destructive button first, one Space would take the action.
    if (QAbstractButton* first = firstFocus()) first->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

// A button already stored by a click is kept. Without a RejectRole button `clicked_` stays null,
// so callers must expect that.
void AlertDialog::reject() {
    // Escape and the window's close button count as the cancelling button.
    if (!clicked_) {
        for (qsizetype i = 0; i < buttons_.size(); ++i)
            if (roles_[i] == QMessageBox::RejectRole) clicked_ = buttons_[i];
    }
    QDialog::reject();
}

void AlertDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (default_ && buttonRole(default_) != QMessageBox::DestructiveRole) default_->click();
        // Return and Enter stop here even when no default can be pressed, so QDialog's own
        // handling of them is never reached; Escape goes on to it and ends in `reject`.
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kv
