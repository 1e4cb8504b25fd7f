#pragma once
// Where an installed application's desktop entry is, asked often (each time a view is drawn): the
// application folders are walked again only after one of them, or the entry found, has changed.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

class ApplicationLookup {
public:
    explicit ApplicationLookup(QString identifier);

    // The desktop entry's path, or nothing when the application is not installed.
    std::optional<QString> location();
    // How many times the folders were walked (the cache missed).
    int walks() const { return walks_; }

private:
    // The change times of the application folders and of the entry found; -1 for what is missing.
    std::vector<std::int64_t> stamps() const;

    QString identifier_;
    std::optional<std::vector<std::int64_t>> stamps_;
    std::optional<QString> location_;
    int walks_ = 0;
};

} // namespace kv
