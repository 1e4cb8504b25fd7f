#pragma once
// One line of plain text, optionally led by a named symbol, painted (never read as markup) and
// elided at the end when the room is short. The settings rows, headers and labels are made of it.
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
        QColor color;
        qreal spacing = 6;
    };

    TextLabel(QString text, QFont font, QColor color, QWidget* parent = nullptr);

    // Puts a symbol before the text.
    void setLead(Lead lead);
    const std::optional<Lead>& lead() const { return lead_; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    const QString& text() const { return line_.text; }
    // Read by assistive technology as a heading rather than as plain text.
    void setHeading(bool heading) { heading_ = heading; }
    bool isHeading() const { return heading_; }
    const TextLine& line() const { return line_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal leadWidth() const;

    TextLine line_;
    std::optional<Lead> lead_;
    bool heading_ = false;
};

} // namespace kv
