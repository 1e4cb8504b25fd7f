/*
 * Measures and paints a one-line label: an optional symbol, then the text in the room left over.
 * leadWidth serves both size hints and the paint, so the room asked for and the room used stay in
 * step.
 */
#include "settings/TextLabel.h"

#include "kit/Symbol.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A label is read as its text, in the role of a heading or of static text.
class TextLabelAccessible : public QAccessibleWidget {
public:
    // The role is read once, when the interface is built, so a heading has to be marked before
    // then.
    explicit TextLabelAccessible(TextLabel* label)
        : QAccessibleWidget(label, label->isHeading() ? QAccessible::Heading : QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<TextLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* textLabelFactory(const QString&, QObject* object) {
    // Qt offers the factory objects of other classes too; null leaves those to the other
    // factories.
    if (auto* label = qobject_cast<TextLabel*>(object)) return new TextLabelAccessible(label);
    return nullptr;
}

} // namespace

TextLabel::TextLabel(QString text, QFont font, QColor color, QWidget* parent)
    : QWidget(parent), line_{std::move(text), std::move(font), std::move(color)} {
    // A function-local static, so the factory is installed once, by the first label made, however
    // many follow.
    static const bool installed = [] {
        QAccessible::installFactory(textLabelFactory);
        return true;
    }();
    (void)installed;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLabel::setLead(Lead lead) {
    lead_ = std::move(lead);
    updateGeometry();
    update();
}

void TextLabel::setText(const QString& text) {
    if (text == line_.text) return;
    line_.text = text;
    updateGeometry();
    update();
}

void TextLabel::setColor(const QColor& color) {
    line_.color = color;
    update();
}

qreal TextLabel::leadWidth() const {
    if (!lead_) return 0;
    // The spacing separates symbol and text, so a label with an empty text is just as wide as its
    // symbol.
    return Symbol::side(lead_->size) + (line_.text.isEmpty() ? 0 : lead_->spacing);
}

QSize TextLabel::sizeHint() const {
    const qreal h = std::max(line_.height(), lead_ ? Symbol::side(lead_->size) : 0);
    return {int(std::ceil(leadWidth() + line_.width())), int(std::ceil(h))};
}

QSize TextLabel::minimumSizeHint() const {
    // Asks for at most 24 of the text's width, since the rest can elide; a text 10 wide still asks
    // for its full 10.
    return {int(std::ceil(leadWidth() + std::min<qreal>(line_.width(), 24))), sizeHint().height()};
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF r = contentsRect();
    if (lead_) {
        const qreal side = Symbol::side(lead_->size);
        // Centres the symbol in the height: with 20 of height and a side of 14 it starts 3 down.
        Symbol::paint(painter, lead_->symbol, QRectF(r.left(), r.top() + (r.height() - side) / 2, side, side),
                      lead_->size, lead_->color, lead_->weight);
        r.setLeft(r.left() + leadWidth());
    }
    line_.paint(painter, r);
}

} // namespace kv
