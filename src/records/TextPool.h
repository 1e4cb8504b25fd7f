#pragma once
// Equal texts read from one file share one string. A history repeats a few app names, bundle
// identifiers, titles, details and file types in thousands of entries; pooled, each is held once.
#include "records/SharedOptional.h"

#include <QHash>
#include <QString>
#include <QStringView>

namespace kv {

class TextPool {
public:
    // A string equal to `text`: the pooled one when the pool holds it.
    QString get(QStringView text) { return *getShared(text); }

    // The same as a shared optional text: equal texts share one block, not only their characters.
    SharedOptional<QString> getShared(QStringView text) {
        if (const auto it = texts_.constFind(text); it != texts_.cend()) return *it;
        SharedOptional<QString> s(text.toString());
        // The key looks at the pooled string's own characters, which no holder of the block can
        // change (one that changes it gets a block of its own).
        if (texts_.size() < kMaxTexts) texts_.insert(QStringView(*std::as_const(s)), s);
        return s;
    }

private:
    // Texts that hardly repeat (paths, ...) are not asked for; this only bounds a strange file.
    static constexpr qsizetype kMaxTexts = 8192;
    QHash<QStringView, SharedOptional<QString>> texts_;
};

} // namespace kv
