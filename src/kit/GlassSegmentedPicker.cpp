/*
 * Draws a row of capsule segments, measures and hit-tests them, and offers each one to assistive
 * technology as a button. segmentRects() is the one source of geometry for the size hint, clicks,
 * painting and accessible rectangles, so these agree. Mouse, keyboard and assistive presses all go
 * through select(), which notes the old index, stores the new one through choose() and starts the
 * animation that selectedWeight() turns into a cross-fade. While currentIndex() is negative,
 * ringed_ holds the keyboard's place instead, and select() clears it.
 */
#include "kit/GlassSegmentedPicker.h"

#include "kit/ColorMath.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/FocusRing.h"
#include "kit/Motion.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace kv {
namespace {

QFont segmentFont(bool selected) {
    return Theme::systemFont(GlassSegmentedPickerBase::kFontSize, selected ? QFont::DemiBold : QFont::Medium);
}

// One segment for assistive technology: a button named by its label, selected while it is the
// current choice; pressing it selects it as a click does.
class SegmentAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(GlassSegmentedPickerBase* picker, int index) : picker_(picker), index_(index) {}

    // The picker can go away before its segment does, so the QPointer and the index are checked
    // before labels or rectangles are read.
    bool isValid() const override { return picker_ && index_ < picker_->labels().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return picker_ ? picker_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return picker_ ? QAccessible::queryAccessibleInterface(picker_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? picker_->labels()[index_] : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // Rounds outwards to whole pixels, so a rectangle from x 51.5 to 107.2 is reported as 51
        // to 108.
        const QRect local = picker_->segmentRects()[std::size_t(index_)].toAlignedRect();
        return QRect(picker_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) return s;
        s.selectable = true;
        s.selected = picker_->currentIndex() == index_;
        // The ring stands for the keyboard's focus while no segment is selected.
        s.focusable = true;
        s.focused = picker_->hasFocus() && picker_->ringedIndex() == index_;
        s.disabled = !picker_->isEnabled();
        s.invisible = !picker_->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast picks the action base explicitly, because a void pointer taken from the object
        // itself would point at the QAccessibleInterface part.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) picker_->select(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<GlassSegmentedPickerBase> picker_;
    int index_;
};

// The picker's row: its segments are its children. Qt's accessibility cache owns every element;
// the segments are registered with it and leave it with the row.
class PickerAccessible final : public GlassControlAccessible {
public:
    explicit PickerAccessible(GlassSegmentedPickerBase* picker) : GlassControlAccessible(picker, QAccessible::Grouping) {
        // Segments are created once, in label order, so a segment's place in segments_ equals its
        // index in the picker; ring() and focusChild() rely on that.
        for (int i = 0; i < picker->labels().size(); ++i) {
            auto* segment = new SegmentAccessible(picker, i);
            segments_.push_back(segment);
            ids_.push_back(QAccessible::registerAccessibleInterface(segment));
        }
    }
    ~PickerAccessible() override {
        // Deleting by id also destroys the segment objects, so segments_ must not be deleted as
        // well.
        for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(segments_.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? segments_[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto at = std::find(segments_.begin(), segments_.end(), child);
        return at == segments_.end() ? -1 : int(at - segments_.begin());
    }
    // The point is in screen coordinates, which is why it is compared with rect(), already mapped
    // to global; a point over no segment gives null.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QAccessibleInterface* segment : segments_)
            if (segment->rect().contains(x, y)) return segment;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        auto* picker = static_cast<GlassSegmentedPickerBase*>(widget());
        // The widget itself keeps Qt's focus, so the ringed child is reported by hand; with no
        // ring the base class answers.
        if (picker->hasFocus() && picker->ringedIndex() >= 0) return child(picker->ringedIndex());
        return GlassControlAccessible::focusChild();
    }

private:
    std::vector<QAccessibleInterface*> segments_;
    std::vector<QAccessible::Id> ids_;
};

} // namespace

QAccessibleInterface* GlassSegmentedPickerBase::makeAccessible() { return new PickerAccessible(this); }

GlassSegmentedPickerBase::GlassSegmentedPickerBase(QString title, QStringList labels, QWidget* parent)
    : GlassControl(std::move(title), parent), labels_(std::move(labels)) {
    // The frame value is ignored: a repaint is enough, since selectedWeight() reads the progress
    // itself.
    animation_.onFrame = [this](double) { update(); };
}

// Lays the segments out from left to right. Labels 30 and 40 wide give a first rectangle at x 3,
// 46 wide, and a second at 3 + 46 + 2 = 51, 56 wide.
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
    // The row ends one padding after its last rectangle: with labels 30 and 40 wide, 107 + 3 =
    // 110. Without labels only the padding is left.
    const qreal w = rects.empty() ? 2 * kPadding : rects.back().right() + kPadding;
    return QSizeF(w, kSegmentHeight + 2 * kPadding).toSize();
}

qreal GlassSegmentedPickerBase::selectedWeight(int i) const {
    const int current = currentIndex();
    if (!animation_.isRunning()) return i == current ? 1 : 0;
    // Clamped because a spring may run past 1 before it settles. At progress 0.3 the new segment
    // weighs 0.3, the old one 0.7 and the others 0.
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

// A selection hides the ring even if ringed_ still holds an index, as when the bound value is set
// from elsewhere.
int GlassSegmentedPickerBase::ringedIndex() const { return currentIndex() < 0 ? ringed_ : -1; }

bool GlassSegmentedPickerBase::ringsSegment() const { return hasFocus() && ringedIndex() >= 0; }

void GlassSegmentedPickerBase::ring(int index) {
    ringed_ = index;
    update();
    if (index < 0 || !QAccessible::isActive()) return;
    // The row's children are its segments in order.
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
}

void GlassSegmentedPickerBase::select(int index) {
    if (!isEnabled() || index < 0 || index >= labels_.size()) return;
    // Read before choose(), which may change what currentIndex() returns.
    previous_ = currentIndex();
    ringed_ = -1;
    choose(index);
    // Choosing the current segment again must not animate: its weight would drop to 0 and fade in
    // anew.
    if (reduceMotion() || previous_ == index) animation_.finish();
    else animation_.start();
    update();
}

// Accepting the press makes this widget receive the release, where the choice is made.
void GlassSegmentedPickerBase::mousePressEvent(QMouseEvent* event) { event->accept(); }

void GlassSegmentedPickerBase::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const std::vector<QRectF> rects = segmentRects();
        // Segments are kGap apart, so one point selects at most one of them.
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(event->position())) select(int(i));
    }
    event->accept();
}

void GlassSegmentedPickerBase::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const int step = key == Qt::Key_Left || key == Qt::Key_Up       ? -1
                     : key == Qt::Key_Right || key == Qt::Key_Down ? 1
                                                                   : 0;
    const int last = int(labels_.size()) - 1;
    const int current = currentIndex();
    if (current < 0 && last >= 0) {
        // Nothing is selected, so no key alone selects: the keys move the ring, and Space or Return
        // selects the segment it is on.
        if (step != 0 || key == Qt::Key_Home || key == Qt::Key_End) {
            // With three segments and no ring, Right rings 0 and Left rings 2; Right on 2 is
            // clamped to 2, which leaves the ring alone yet still uses up the key.
            const int from = ringed_;
            // The first arrow rings the first segment or the last.
            const int next = key == Qt::Key_Home ? 0
                             : key == Qt::Key_End ? last
                             : from < 0           ? (step > 0 ? 0 : last)
                                                  : std::clamp(from + step, 0, last);
            if (next != from) ring(next);
            event->accept();
            return;
        }
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && ringed_ >= 0) {
            select(ringed_);
            event->accept();
            return;
        }
    }
    // Also takes Space or Return with nothing ringed, and Home or End once a segment is selected;
    // those keys are left to the base class.
    if (step == 0 || current < 0) {
        GlassControl::keyPressEvent(event);
        return;
    }
    const int next = current + step;
    // The row does not wrap: an arrow at either end changes nothing, but is still accepted.
    if (next >= 0 && next <= last) select(next);
    event->accept();
}

void GlassSegmentedPickerBase::focusOutEvent(QFocusEvent* event) {
    // The ring stays on its segment while only the window lost the focus (or a menu took it); focus
    // that comes back from elsewhere starts from the whole row again.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) ringed_ = -1;
    GlassControl::focusOutEvent(event);
}

void GlassSegmentedPickerBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(continuousRoundedRect(r, r.height() / 2), QColor(255, 255, 255, 15)); // white at 0.06
    // Inset by half the pen's width, so the one-unit stroke stays inside the widget.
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
        // The face cannot blend, so it switches to the bolder one halfway through the fade, while
        // the ink follows the weight.
        TextLine{labels_[int(i)], segmentFont(w >= 0.5), mixColors(Theme::textSecondary(), Theme::actionInk(), w)}.paint(
            p, rects[i], Qt::AlignHCenter);
    }
    if (ringsSegment()) {
        const QRectF& segment = rects[std::size_t(ringedIndex())];
        FocusRing::draw(p, r, segment, segment.height() / 2, FocusRing::color());
    } else {
        FocusRing::paint(p, this, r, r.height() / 2);
    }
}

} // namespace kv
