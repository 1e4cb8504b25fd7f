#pragma once
// The desktop's Reduce Motion setting as the views read it: animations become immediate changes and
// looping animations stay still while it is on.
#include <QObject>

namespace kv {

class DesktopSettings;

// Off until a source says otherwise.
bool reduceMotion();
void setReduceMotion(bool on);

// Tells animated views that the setting changed.
class MotionNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static MotionNotifier& instance();

signals:
    void reduceMotionChanged(bool on);
};

// Sets the kit's Reduce Motion from `settings` now and on each change; takes over
// `settings.onReduceMotionChanged`.
void followDesktopMotion(DesktopSettings& settings);

} // namespace kv
