#pragma once
// What the History window shows instead of the day list: a shield above one sentence, centred in
// the space left.
#include <QWidget>

namespace kv {

class HistoryEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryEmptyState(QWidget* parent = nullptr);

    static constexpr qreal kGlyphSize = 24;
    static constexpr qreal kSpacing = 8;
    static inline const QString kNothingLogged = QStringLiteral("Nothing logged yet.");
    static inline const QString kNoMatches = QStringLiteral("No events match.");

    const QString& text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace kv
