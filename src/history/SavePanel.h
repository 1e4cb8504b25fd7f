#pragma once
// Asks the user where to save a file. The answer comes back later through a callback, so no nested
// event loop runs; tests hand the window a panel of their own.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kv {

class SavePanel {
public:
    virtual ~SavePanel() = default;

    // Nothing when the user cancels, else the chosen path.
    using Done = std::function<void(std::optional<QString> path)>;

    // Offers `proposedName` and files of one type (`typeName`, `suffix` without the dot) over
    // `window`. `done` runs once, on the main thread, after the panel has closed.
    virtual void ask(QWidget* window, const QString& proposedName, const QString& typeName, const QString& suffix,
                     Done done) = 0;

    // The platform's file dialog.
    static SavePanel& system();

    // `path` with ".`suffix`" appended unless it already ends with it (in any letter case).
    static QString withSuffix(const QString& path, const QString& suffix);
};

} // namespace kv
