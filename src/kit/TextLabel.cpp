/*
 * Lays out and paints one line of text with an optional symbol before it, and exposes it to
 * assistive technology. The width taken by the lead feeds the size hints, the text rectangle and
 * the elided text, so measuring and painting stay in step. Setters that change the measured size
 * call updateGeometry() as well as update(); those that change only the look just repaint.
 */
#include "kit/TextLabel.h"

#include "kit/Symbol.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A label is read as its text, in the role of a heading or of static text.
class TextLabelAccessible : public QAccessibleWidget {
public:
    // The role is read once, when Qt first asks for the interface, so a heading has to be marked
    // before that.
    explicit TextLabelAccessible(TextLabel* label)
        : QAccessibleWidget(label, label->isHeading() ? QAccessible::Heading : QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        // The cast holds because textLabelFactory makes this interface only for a TextLabel. The
        // name is read at each request, so it follows setText().
        if (t == QAccessible::Name) return static_cast<TextLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* textLabelFactory(const QString&, QObject* object) {
    if (auto* label = qobject_cast<TextLabel*>(object)) return new TextLabelAccessible(label);
    // Null lets Qt go on to the other installed factories for objects that are not labels.
    return nullptr;
}

} // namespace

TextLabel::TextLabel(QString text, QFont font, QColor color, QWidget* parent)
    : TextLabel(std::move(text), std::move(font), std::move(color), Squeeze::ToShortText, parent) {}

TextLabel::TextLabel(QString text, QFont font, QColor color, Squeeze squeeze, QWidget* parent)
    : QWidget(parent), line_{std::move(text), std::move(font), std::move(color)}, squeeze_(squeeze) {
    // The first label installs the factory; the static keeps later ones from adding it again.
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

void TextLabel::setSymbol(std::optional<QString> name) {
    if (name) {
        // Replaces the whole lead, including a colour or weight given through setLead(). The font
        // must be sized in pixels, as pixelSize() is -1 for one sized in points.
        setLead({std::move(*name), qreal(line_.font.pixelSize()), QFont::Normal, std::nullopt, 6});
    } else {
        lead_.reset();
        updateGeometry();
        update();
    }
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

void TextLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    // No updateGeometry() here: the size hints do not depend on where the text is elided.
    update();
}

qreal TextLabel::leadWidth() const {
    if (!lead_) return 0;
    // The spacing separates symbol and text, so it drops out when there is no text: at size 11 the
    // lead takes 14 + 6 = 20 with text and 14 without.
    return Symbol::side(lead_->size) + (line_.text.isEmpty() ? 0 : lead_->spacing);
}

QRectF TextLabel::textRect() const {
    const QRectF r = contentsRect();
    const qreal lead = leadWidth();
    // Clamped at 0 for a label squeezed narrower than its lead, which would otherwise give a
    // negative width.
    return {r.left() + lead, r.top(), std::max<qreal>(0, r.width() - lead), r.height()};
}

QString TextLabel::shownText() const { return line_.elided(textRect().width(), elide_); }

QSize TextLabel::sizeHint() const {
    const qreal h = std::max(line_.height(), lead_ ? Symbol::side(lead_->size) : 0);
    return {int(std::ceil(leadWidth() + line_.width())), int(std::ceil(h))};
}

QSize TextLabel::minimumSizeHint() const {
    qreal text = 0;
    switch (squeeze_) {
    // Text 15 px wide keeps all 15, text 80 px wide keeps 24.
    case Squeeze::ToShortText: text = std::min<qreal>(line_.width(), 24); break;
    case Squeeze::ToEllipsis: text = std::ceil(QFontMetricsF(line_.font).horizontalAdvance(QStringLiteral("…"))); break;
    case Squeeze::ToLead: break;
    }
    return {int(std::ceil(leadWidth() + text)), sizeHint().height()};
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (antialiased_) painter.setRenderHint(QPainter::Antialiasing);
    if (lead_) {
        const QRectF r = contentsRect();
        const qreal side = Symbol::side(lead_->size);
        // Centres the symbol's square in the height: in 20 px a side of 14 starts 3 px down.
        Symbol::paint(painter, lead_->symbol, QRectF(r.left(), r.top() + (r.height() - side) / 2, side, side),
                      lead_->size, lead_->color.value_or(line_.color), lead_->weight);
    }
    line_.paint(painter, textRect(), Qt::AlignLeft, elide_);
}

} // namespace kv
