#pragma once
// Small display-only labels: a coloured word badge, a sensor's chip, an application's icon tile and
// a hairline divider. Each paints from its inputs alone; rows that paint themselves call the static
// painters, and each is also a widget of its own size.
// Holds `BadgeView`, `SensorChip`, `AppIconView` and `ZfDivider`.
#include "kit/SensorStyle.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace kv {

enum class BadgeKind { firstTime, trusted, away };

class BadgeView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 16;
    static constexpr qreal kPadding = 6;
    static constexpr qreal kCornerRadius = 4;

    explicit BadgeView(BadgeKind kind, QWidget* parent = nullptr);
    BadgeKind kind() const { return kind_; }

    static QString text(BadgeKind kind);
    static QSizeF sizeFor(BadgeKind kind);
    static void paint(QPainter& painter, QPointF topLeft, BadgeKind kind);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeKind kind_;
};

class SensorChip : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 18;
    static constexpr qreal kGlyphSize = 10;
    static constexpr qreal kSpacing = 4;
    static constexpr qreal kLeading = 5;
    static constexpr qreal kTrailing = 7;
    static constexpr qreal kCornerRadius = 4;

    // No sensor: a device event.
    explicit SensorChip(std::optional<Sensor> sensor, QWidget* parent = nullptr);

    static QSizeF sizeFor(std::optional<Sensor> sensor);
    static void paint(QPainter& painter, QPointF topLeft, std::optional<Sensor> sensor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Sensor> sensor_;
};

class AppIconView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 6;
    static constexpr qreal kLetterScale = 0.46;

    AppIconView(std::optional<QString> bundleID, QString name, qreal size, QWidget* parent = nullptr);

    // The placeholder's letter: the name's first user-perceived character, upper-cased; empty for an empty name.
    static QString placeholderLetter(const QString& name);
    // Draws the icon stretched to the square, else the letter tile.
    static void paint(QPainter& painter, const QRectF& square, const std::optional<QImage>& icon, const QString& name);
    // Looks the icon up through the application catalogue (cached after the first time).
    static std::optional<QImage> iconFor(const std::optional<QString>& bundleID);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> bundleID_;
    QString name_;
    qreal size_;
};

class ZfDivider : public QWidget {
    Q_OBJECT
public:
    explicit ZfDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
