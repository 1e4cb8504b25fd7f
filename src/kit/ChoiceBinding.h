#pragma once
// A choice among labelled options, bound to a value owned elsewhere: the controls that offer one work
// on option indices, and this maps them to the value. Options are told apart by value; where two share
// one, the first stands for it.
#include "core/Binding.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kv {

template <class V>
class ChoiceBinding {
public:
    using Option = std::pair<V, QString>;

    ChoiceBinding(Binding<V> selection, std::vector<Option> options)
        : selection_(std::move(selection)), options_(std::move(options)) {}

    QStringList labels() const {
        QStringList labels;
        for (const Option& o : options_) labels << o.second;
        return labels;
    }

    // The first option whose value equals the selection, or -1.
    int currentIndex() const {
        if (!selection_.get) return -1;
        const V current = selection_.get();
        for (std::size_t i = 0; i < options_.size(); ++i)
            if (options_[i].first == current) return int(i);
        return -1;
    }

    void choose(int index) const {
        if (index < 0 || index >= int(options_.size()) || !selection_.set) return;
        selection_.set(options_[std::size_t(index)].first);
    }

private:
    Binding<V> selection_;
    std::vector<Option> options_;
};

} // namespace kv
