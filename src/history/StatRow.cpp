/*
 * Paints one statistic as a tile, with icon and label placed from the left and the two figures
 * from the right. Size hints and painting build the same text lines from the stored values, so
 * measured and drawn sizes agree. The figures are placed first and the label gets what remains,
 * which makes it the part that gives way in a narrow row.
 */
#include "history/StatRow.h"

#include "kit/ContinuousRoundedRect.h"
#include "kit/IconChip.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

struct RowLines {
    TextLine label;
    TextLine count;
    TextLine total;
};

RowLines linesOf(const StatRow::Values& v) {
    return {TextLine{v.label, Theme::label(), Theme::textSecondary()},
            TextLine{v.count, Theme::labelStrong(), Theme::textPrimary()},
            TextLine{v.total, Theme::label(), Theme::textSecondary()}};
}

qreal contentHeight(const RowLines& l) {
    return std::max({StatRow::kIconSize, l.label.height(), l.count.height(), l.total.height()});
}

} // namespace

StatRow::StatRow(Values values, QWidget* parent) : QWidget(parent), values_(std::move(values)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatRow::setValues(Values values) {
    // Equal values cost neither a new layout nor a repaint.
    if (values == values_) return;
    values_ = std::move(values);
    // The hints depend on the texts, so the layout must ask for them again; a repaint alone would
    // keep the old size.
    updateGeometry();
    update();
}

QSize StatRow::sizeHint() const {
    const RowLines l = linesOf(values_);
    const qreal width = 2 * kPaddingH + kIconSize + kIconSpacing + l.label.width() + kSpacing + kMinGap + kSpacing +
                        l.count.width() + kSpacing + l.total.width();
    return QSize(int(std::ceil(width)), int(std::ceil(2 * kPaddingV + contentHeight(l))));
}

QSize StatRow::minimumSizeHint() const {
    const RowLines l = linesOf(values_);
    // The label's width is left out: a layout may squeeze the label, while both figures keep their
    // full width.
    const qreal width = 2 * kPaddingH + kIconSize + 3 * kSpacing + kMinGap + l.count.width() + l.total.width();
    return QSize(int(std::ceil(width)), sizeHint().height());
}

void StatRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    p.fillPath(continuousRoundedRect(bounds, kCornerRadius), Theme::tile());
    const RowLines l = linesOf(values_);
    const qreal h = contentHeight(l);
    const qreal top = (bounds.height() - h) / 2;
    // Figures from the trailing end inwards.
    qreal right = bounds.width() - kPaddingH;
    l.total.paint(p, QRectF(right - l.total.width(), top, l.total.width(), h), Qt::AlignRight);
    right -= l.total.width() + kSpacing;
    l.count.paint(p, QRectF(right - l.count.width(), top, l.count.width(), h), Qt::AlignRight);
    // Beyond the count, one spacing and the minimum gap stay empty, so the label cannot run up
    // against the figures.
    right -= l.count.width() + kSpacing + kMinGap;
    IconChip::paint(p, QRectF(kPaddingH, top + (h - kIconSize) / 2, kIconSize, kIconSize), values_.glyph, values_.fill,
                    values_.iconColor, kIconSize);
    const qreal labelX = kPaddingH + kIconSize + kIconSpacing;
    // In a very narrow row the figures can reach past the label's start; the width then stops at
    // zero instead of going negative.
    l.label.paint(p, QRectF(labelX, top, std::max(qreal(0), right - labelX), h));
}

} // namespace kv
