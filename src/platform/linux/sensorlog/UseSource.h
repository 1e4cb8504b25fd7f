#pragma once
// One kind of sensor use as the log tool stand-in sees it: the complete current set of users, told
// again whenever it changes.
#include <QList>
#include <QString>

#include <functional>

namespace kv {

// One application using the sensor.
struct SensorUser {
    // The desktop-entry identifier AppInfo looks up; may be empty.
    QString appId;
    // The executable's base name, shown when the identifier is empty.
    QString executable;

    bool operator==(const SensorUser&) const = default;
};

class UseSource {
public:
    virtual ~UseSource() = default;
    // Begins watching; the first set is told as soon as it is known.
    virtual void start() = 0;

    // The complete current set of users, on the main thread.
    std::function<void(const QList<SensorUser>& users)> onChange;
};

} // namespace kv
