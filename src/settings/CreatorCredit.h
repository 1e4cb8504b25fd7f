#pragma once
// The author's credit at the foot of the General section: a card with a living monogram, the
// shimmering name, the installed version and a pill naming the web site. A click anywhere on it opens
// the site, where the desktop has a browser for it; where it has none, the card is no link and names
// the site in plain text, without the pill. It animates on a 50 ms timeline only while its panel is shown and Reduce Motion is off;
// paused, it is drawn at t = 0.
// Holds `CreatorCredit` and `CreditFrame`, its animation values at one moment.
#include "platform/Scheduler.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <utility>

namespace kv {

class PanelViewport;

// The animation values at t seconds since 2001-01-01 00:00 UTC.
struct CreditFrame {
    double pulse = 0;  // 0..1 every 2.6 s: the monogram's highlight
    double phase = 0;  // 0..1 every 3.6 s: the name's shimmer
    double angle = 0;  // degrees, a turn every 5.5 s: the border light
    double dot = 0;    // the dot's opacity

    static CreditFrame at(double t, bool reduceMotion);
};

class CreatorCredit : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kTickInterval = 0.05;
    static constexpr double kHoverDuration = 0.2;
    static constexpr qreal kMonogram = 28;

    explicit CreatorCredit(PanelViewport* viewport, QWidget* parent = nullptr);

    static QString authorName();
    static QString authorDomain();
    // "https://" + domain + "/".
    static const QUrl& website();
    // "Made by <name>, visit <domain>".
    static QString accessibleLabel();
    // "Open <domain> in your browser".
    static QString helpText();
    // "<domain> · Kestravine Version <installed version>".
    static QString versionLine();

    // The stretch of the M lit at `pulse`, as fractions of its length; none when it is empty.
    static std::optional<std::pair<qreal, qreal>> highlight(double pulse);
    // The M's open path in a w × h canvas, and the piece of it between two fractions of its length.
    static QPainterPath monogramPath(QSizeF canvas);
    static QPainterPath monogramPiece(QSizeF canvas, qreal from, qreal to);

    bool isPaused() const;
    // Whether the desktop could open the site when the card was last made or shown.
    bool isLink() const { return link_; }
    bool hovered() const { return hovered_; }
    // How far the hover look has come: 0 not hovered, 1 hovered; in between during the 0.2 s ease.
    double hoverProgress() const;
    // The time the card draws now (0 while paused), and its values.
    double drawnTime() const;
    CreditFrame frame() const { return CreditFrame::at(drawnTime(), reduceMotionOn()); }
    // Timeline ticks since the card was made.
    int ticks() const { return ticks_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static bool reduceMotionOn();
    void refresh();
    // The card is a link (hand cursor, help text, focus, hover look, the pill) only where the desktop
    // can open the site. Asked when the card is made and each time it is shown, not when it is painted.
    void refreshLink();
    void setHovered(bool hovered);
    void paintMonogram(QPainter& painter, const QRectF& frame, double pulse, double h) const;
    void paintPill(QPainter& painter, const QRectF& frame, double h) const;
    QRectF pillRect() const;

    QPointer<PanelViewport> viewport_;
    ScopedTimer timeline_;
    ScopedTimer hoverTimer_;
    bool link_ = false;
    bool hovered_ = false;
    double hoverFrom_ = 0;
    Uptime hoverStart_{0};
    int ticks_ = 0;
};

} // namespace kv
