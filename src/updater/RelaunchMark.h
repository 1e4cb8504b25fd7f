#pragma once
// How an application started by the update's swap script shows that it runs: the script names a file
// in an environment variable, and the application creates it once its start-up is done. Until then the
// script keeps the previous application, and puts it back when no mark comes; the application it puts
// back and starts again is told, in another variable, which version could not start.
#include <QString>

namespace kv {

class RelaunchMark {
public:
    static constexpr const char* kVariable = "KV_UPDATE_STARTED_MARK";
    static constexpr const char* kRolledBackVariable = "KV_UPDATE_ROLLED_BACK";

    // Takes the version that could not start from the environment and removes the variable there.
    // Empty when this start did not follow a rollback.
    static QString takeRolledBackVersion();

    // Takes the mark's path from the environment and removes the variable there, so that no program
    // this one starts inherits it. Empty when the application was not started by the swap.
    static RelaunchMark take();
    explicit RelaunchMark(QString path = {}) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // Creates the mark: a new empty owner-only file, never through a link nor over something already
    // there. Only the first call does anything; false when there is no mark to make or it cannot be.
    bool signal();

private:
    QString path_;
};

} // namespace kv
