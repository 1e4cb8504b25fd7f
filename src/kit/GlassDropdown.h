#pragma once
// A capsule showing the current choice's label and a chevron; a click opens a menu of every option,
// the current one marked with a check. Space, Return and the up and down arrows open it from the
// keyboard. The widget works on option indices; the template front maps them to the bound value.
#include "kit/ChoiceBinding.h"
#include "kit/GlassControl.h"

#include <QStringList>

#include <vector>

class QMenu;

namespace kv {

class GlassDropdownBase : public GlassControl {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 27;
    static constexpr qreal kLeading = 12;
    static constexpr qreal kTrailing = 24;
    static constexpr qreal kChevronInset = 9;
    static constexpr qreal kChevronSize = 9;

    GlassDropdownBase(QString title, QStringList labels, QWidget* parent = nullptr);

    const QStringList& labels() const { return labels_; }
    // The first option whose value equals the selection, or -1.
    virtual int currentIndex() const = 0;
    // The current option's label, or the empty text when none matches.
    QString currentLabel() const;

    // A new menu listing the options (the current one checked); choosing one sets the selection.
    // The caller owns it.
    QMenu* buildMenu();
    // Opens the menu below the capsule.
    void openMenu();

    QString accessibleValue() const override { return currentLabel(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    QSize sizeHint() const override;
    // The capsule is as wide as the current label: a new selection re-measures it.
    void sync() override;

protected:
    virtual void choose(int index) = 0;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList labels_;
};

template <class V>
class GlassDropdown : public GlassDropdownBase {
public:
    using Option = typename ChoiceBinding<V>::Option;

    GlassDropdown(QString title, Binding<V> selection, std::vector<Option> options, QWidget* parent = nullptr)
        : GlassDropdown(std::move(title), ChoiceBinding<V>(std::move(selection), std::move(options)), parent) {}

    int currentIndex() const override { return choice_.currentIndex(); }

protected:
    void choose(int index) override {
        choice_.choose(index);
        sync();
    }

private:
    GlassDropdown(QString title, ChoiceBinding<V> choice, QWidget* parent)
        : GlassDropdownBase(std::move(title), choice.labels(), parent), choice_(std::move(choice)) {}

    ChoiceBinding<V> choice_;
};

} // namespace kv
