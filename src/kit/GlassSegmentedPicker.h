#pragma once
// A capsule row of segments, one per option; the selected one sits on a brand-coloured capsule.
// A click selects a segment, and so do the arrow keys (the previous or the next one); the highlight
// cross-fades on a spring (at once under Reduce Motion). While no segment is selected, a key alone
// selects nothing: the arrows, Home and End move the keyboard focus ring from segment to segment, and
// Space or Return selects the ringed one.
// The widget works on option indices; the template front maps them to the bound value.
#include "kit/ChoiceBinding.h"
#include "kit/GlassControl.h"
#include "kit/Spring.h"

#include <QStringList>

#include <vector>

namespace kv {

class GlassSegmentedPickerBase : public GlassControl {
    Q_OBJECT
public:
    static constexpr qreal kSegmentHeight = 22;
    static constexpr qreal kPadding = 3;
    static constexpr qreal kGap = 2;
    static constexpr qreal kSegmentPadding = 8;
    static constexpr qreal kFontSize = 11;
    static constexpr Spring kSpring{0.24, 0.82};

    GlassSegmentedPickerBase(QString title, QStringList labels, QWidget* parent = nullptr);

    const QStringList& labels() const { return labels_; }
    virtual int currentIndex() const = 0;
    // Each segment's rectangle in the widget.
    std::vector<QRectF> segmentRects() const;
    // How strongly segment `i` shows the selected look now (0...1; cross-fading during a change).
    qreal selectedWeight(int i) const;
    bool isAnimating() const { return animation_.isRunning(); }
    // Selects the segment as a click does.
    void select(int index);
    // The segment the keyboard's ring is on while none is selected; -1 for none.
    int ringedIndex() const;

    QString accessibleValue() const override;
    // A container named by the title, with one button element per segment.
    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QAccessibleInterface* makeAccessible() override;
    QSize sizeHint() const override;
    void sync() override;

protected:
    virtual void choose(int index) = 0;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Moves the ring to `index` (-1: off every segment) and tells assistive technology.
    void ring(int index);
    // Whether the ring is drawn around the ringed segment rather than around the whole row.
    bool ringsSegment() const;

    QStringList labels_;
    SpringAnimation animation_{kSpring};
    int previous_ = -1;
    int ringed_ = -1;
};

template <class V>
class GlassSegmentedPicker : public GlassSegmentedPickerBase {
public:
    using Option = typename ChoiceBinding<V>::Option;

    GlassSegmentedPicker(QString title, Binding<V> selection, std::vector<Option> options, QWidget* parent = nullptr)
        : GlassSegmentedPicker(std::move(title), ChoiceBinding<V>(std::move(selection), std::move(options)), parent) {}

    int currentIndex() const override { return choice_.currentIndex(); }

protected:
    void choose(int index) override {
        choice_.choose(index);
    }

private:
    GlassSegmentedPicker(QString title, ChoiceBinding<V> choice, QWidget* parent)
        : GlassSegmentedPickerBase(std::move(title), choice.labels(), parent), choice_(std::move(choice)) {}

    ChoiceBinding<V> choice_;
};

} // namespace kv
