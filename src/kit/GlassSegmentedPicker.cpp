#include "kit/GlassSegmentedPicker.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/Motion.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kv {
namespace {

QFont segmentFont(bool selected) {
    return Theme::systemFont(GlassSegmentedPickerBase::kFontSize, selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace

GlassSegmentedPickerBase::GlassSegmentedPickerBase(QString title, QStringList labels, QWidget* parent)
    : GlassControl(std::move(title), parent), labels_(std::move(labels)) {
    animation_.onFrame = [this](double) { update(); };
}

std::vector<QRectF> GlassSegmentedPickerBase::segmentRects() const {
    std::vector<QRectF> rects;
    qreal x = kPadding;
    for (const QString& label : labels_) {
        // Sized for the bolder face, so selecting does not move the segments.
        const qreal w = TextLine{label, segmentFont(true), {}}.width() + 2 * kSegmentPadding;
        rects.emplace_back(x, kPadding, w, kSegmentHeight);
        x += w + kGap;
    }
    return rects;
}

QSize GlassSegmentedPickerBase::sizeHint() const {
    const std::vector<QRectF> rects = segmentRects();
    const qreal w = rects.empty() ? 2 * kPadding : rects.back().right() + kPadding;
    return QSizeF(w, kSegmentHeight + 2 * kPadding).toSize();
}

qreal GlassSegmentedPickerBase::selectedWeight(int i) const {
    const int current = currentIndex();
    if (!animation_.isRunning()) return i == current ? 1 : 0;
    const qreal t = std::clamp(animation_.progress(), 0.0, 1.0);
    if (i == current) return t;
    if (i == previous_) return 1 - t;
    return 0;
}

QString GlassSegmentedPickerBase::accessibleValue() const {
    const int i = currentIndex();
    return i >= 0 && i < labels_.size() ? labels_[i] : QString();
}

void GlassSegmentedPickerBase::sync() {
    animation_.finish();
    update();
}

void GlassSegmentedPickerBase::select(int index) {
    if (!isEnabled() || index < 0 || index >= labels_.size()) return;
    previous_ = currentIndex();
    choose(index);
    if (reduceMotion() || previous_ == index) animation_.finish();
    else animation_.start();
    update();
}

void GlassSegmentedPickerBase::mousePressEvent(QMouseEvent* event) { event->accept(); }

void GlassSegmentedPickerBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const std::vector<QRectF> rects = segmentRects();
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(event->position())) select(int(i));
    }
    event->accept();
}

void GlassSegmentedPickerBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(continuousRoundedRect(r, r.height() / 2), QColor(255, 255, 255, 15)); // white at 0.06
    const QRectF edge = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.strokePath(continuousRoundedRect(edge, edge.height() / 2), QPen(QColor(255, 255, 255, 31), 1)); // 0.12
    const std::vector<QRectF> rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const qreal w = selectedWeight(int(i));
        if (w > 0) {
            QColor fill = Theme::brandPrimary();
            fill.setAlphaF(float(w));
            p.fillPath(continuousRoundedRect(rects[i], rects[i].height() / 2), fill);
        }
        TextLine{labels_[int(i)], segmentFont(w >= 0.5), mixColors(Theme::textSecondary(), Theme::actionInk(), w)}.paint(
            p, rects[i], Qt::AlignHCenter);
    }
}

} // namespace kv
