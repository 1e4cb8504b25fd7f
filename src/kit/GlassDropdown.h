#pragma once
// A capsule showing the current choice's label and a chevron; a click opens a menu of every option,
// the current one marked with a check. The widget works on option indices; the template front maps
// them to the bound value.
#include "core/Binding.h"
#include "kit/GlassControl.h"

#include <QStringList>

#include <utility>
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

protected:
    virtual void choose(int index) = 0;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringList labels_;
};

template <class V>
class GlassDropdown : public GlassDropdownBase {
public:
    using Option = std::pair<V, QString>;

    GlassDropdown(QString title, Binding<V> selection, std::vector<Option> options, QWidget* parent = nullptr)
        : GlassDropdownBase(std::move(title), labelsOf(options), parent), selection_(std::move(selection)),
          options_(std::move(options)) {}

    int currentIndex() const override {
        const V current = selection_.get();
        for (std::size_t i = 0; i < options_.size(); ++i)
            if (options_[i].first == current) return int(i);
        return -1;
    }

protected:
    void choose(int index) override {
        if (index < 0 || index >= int(options_.size())) return;
        selection_.set(options_[std::size_t(index)].first);
        update();
    }

private:
    static QStringList labelsOf(const std::vector<Option>& options) {
        QStringList labels;
        for (const Option& o : options) labels << o.second;
        return labels;
    }

    Binding<V> selection_;
    std::vector<Option> options_;
};

} // namespace kv
