#pragma once
// What the History window reads: the shared objects the shell hands it. They outlive the window.

namespace kv {

class AppModel;
class AppSettings;
class EventStore;

struct HistoryEnvironment {
    AppModel& model;
    EventStore& store;
    AppSettings& settings;
};

} // namespace kv
