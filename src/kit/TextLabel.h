#pragma once
// One line of plain text, optionally led by a named symbol, painted (never read as markup) and
// elided when the room is short: at the end, or in the middle for paths. The panel's and the
// settings' titles, rows, headers and captions are made of it.
#include "kit/TextLine.h"

#include <QWidget>

#include <optional>

namespace kv {

class TextLabel : public QWidget {
    Q_OBJECT
public:
    struct Lead {
        QString symbol;
        qreal size = 11;
        QFont::Weight weight = QFont::Normal;
        // None: the symbol takes the text's colour, and follows it.
        std::optional<QColor> color;
        qreal spacing = 6;
    };

    // How narrow a squeezed layout may make the label (beside the lead, which always stays).
    enum class Squeeze {
        ToShortText, // keeps up to 24 px of text
        ToEllipsis,  // keeps room for "…"
        ToLead,      // keeps the lead only
    };

    TextLabel(QString text, QFont font, QColor color, QWidget* parent = nullptr);
    TextLabel(QString text, QFont font, QColor color, Squeeze squeeze, QWidget* parent = nullptr);

    // Puts a symbol before the text.
    void setLead(Lead lead);
    // Puts a symbol before the text at the text's size and in its colour; none takes it away.
    void setSymbol(std::optional<QString> name);
    const std::optional<Lead>& lead() const { return lead_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    const QString& text() const { return line_.text; }
    const QColor& color() const { return line_.color; }
    // Where characters give way when the text does not fit (at the end unless set).
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return elide_; }
    // Read by assistive technology as a heading rather than as plain text.
    void setHeading(bool heading) { heading_ = heading; }
    bool isHeading() const { return heading_; }
    // Whether painting sets the antialiasing hint (on unless turned off).
    void setAntialiased(bool antialiased) { antialiased_ = antialiased; }
    const TextLine& line() const { return line_; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal leadWidth() const;
    QRectF textRect() const;

    TextLine line_;
    std::optional<Lead> lead_;
    Squeeze squeeze_ = Squeeze::ToShortText;
    Qt::TextElideMode elide_ = Qt::ElideRight;
    bool heading_ = false;
    bool antialiased_ = true;
};

} // namespace kv
