/*
 * Measures and paints two lines of text from the version and the last status given. The text
 * pieces are built anew on each call, and the size hints, the part rectangles and the paint all
 * start from them, so a change to a piece reaches every measurement. A status with a progress
 * turns the second line from plain text into a bar with its percentage.
 */
#include "settings/UpdateSummary.h"

#include "kit/ColorMath.h"
#include "kit/Theme.h"
#include "settings/SettingsSurface.h"

#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace kv {

UpdateSummary::UpdateSummary(QString version, QWidget* parent) : QWidget(parent), version_(std::move(version)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The pill's width follows the version's text, so the layout has to be asked again as well as the
// paint.
void UpdateSummary::setVersion(const QString& version) {
    version_ = version;
    updateGeometry();
    update();
}

// Replaces the tooltip with the status, so an empty help text clears the one left by an earlier
// error.
void UpdateSummary::setStatus(UpdateStatusLine status) {
    status_ = std::move(status);
    // The help text shows a long error in full; it is the system's plain text, never markup.
    setToolTip(status_.helpText.isEmpty() ? QString() : Qt::convertFromPlainText(status_.helpText, Qt::WhiteSpaceNormal));
    updateGeometry();
    update();
}

TextLine UpdateSummary::title() const { return {QStringLiteral("Software updates"), Theme::labelStrong(), Theme::textPrimary()}; }

TextLine UpdateSummary::pillText() const {
    return {QStringLiteral("Version ") + version_, Theme::monospaced(Theme::systemFont(10, QFont::DemiBold)), Theme::textSecondary()};
}

TextLine UpdateSummary::subtitle() const {
    if (status_.progress)
        return {status_.progressText, Theme::monospaced(Theme::micro()), Theme::textSecondary()};
    return {status_.text, Theme::micro(), status_.color()};
}

qreal UpdateSummary::firstLineHeight() const {
    // The pill's padding counts, so the line is as high as the taller of the title and the whole
    // pill.
    return std::max(title().height(), pillText().height() + 2 * kPillPaddingY);
}

QRectF UpdateSummary::pillRect() const {
    const TextLine pill = pillText();
    const qreal h = pill.height() + 2 * kPillPaddingY;
    // The pill follows the title but moves left when the widget is too narrow. With a title 100
    // wide and a pill 60 wide in all, x is 106 at a width of 200, 90 at 150, where it covers the
    // title's end, and 0 at 40.
    const qreal x = std::min(title().width() + kTitleGap, std::max(0.0, width() - pill.width() - 2 * kPillPaddingX));
    return {x, (firstLineHeight() - h) / 2, pill.width() + 2 * kPillPaddingX, h};
}

QRectF UpdateSummary::barRect() const {
    const qreal top = firstLineHeight() + kLineGap;
    const qreal lineHeight = subtitle().height();
    return {0, top + (lineHeight - kBarHeight) / 2, kBarWidth, kBarHeight};
}

QSize UpdateSummary::sizeHint() const {
    const qreal first = title().width() + kTitleGap + pillText().width() + 2 * kPillPaddingX;
    // While downloading, the bar and its gap add 96 to the width of the percentage text.
    const qreal second = status_.progress ? kBarWidth + kBarGap + subtitle().width() : subtitle().width();
    return {int(std::ceil(std::max(first, second))), int(std::ceil(firstLineHeight() + kLineGap + subtitle().height()))};
}

QSize UpdateSummary::minimumSizeHint() const {
    // The status line elides; the title and the pill stay whole.
    const qreal first = title().width() + kTitleGap + pillText().width() + 2 * kPillPaddingX;
    return {int(std::ceil(first)), sizeHint().height()};
}

void UpdateSummary::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal first = firstLineHeight();
    const TextLine t = title();
    // The rectangle is capped at the widget's width, so a title with too little room is painted
    // within the widget.
    t.paint(p, QRectF(0, 0, std::min<qreal>(t.width(), width()), first));
    const QRectF pill = pillRect();
    paintCapsule(p, pill, withAlpha(Qt::white, 0.08), Qt::NoBrush);
    pillText().paint(p, pill.adjusted(kPillPaddingX, 0, -kPillPaddingX, 0));

    const TextLine sub = subtitle();
    const QRectF line(0, first + kLineGap, width(), sub.height());
    if (!status_.progress) {
        sub.paint(p, line);
        return;
    }
    const QRectF bar = barRect();
    const qreal radius = bar.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.12));
    p.drawRoundedRect(bar, radius, radius);
    // Clamped because the progress comes in unchecked: 0.5 fills 45 of the 90, and 1.2 fills no
    // more than 90.
    const qreal done = std::clamp(*status_.progress, 0.0, 1.0) * bar.width();
    if (done > 0) {
        p.setBrush(Theme::vellin());
        // The filled part is at least as wide as it is high, or its round ends would lose their
        // shape: 1% would be 0.9 wide and is drawn 4 wide. At zero nothing is drawn.
        p.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(std::max(done, bar.height()), bar.height())), radius, radius);
    }
    sub.paint(p, line.adjusted(kBarWidth + kBarGap, 0, 0, 0));
}

} // namespace kv
