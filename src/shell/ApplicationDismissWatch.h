#pragma once
#include "shell/PanelDismissWatch.h"

#include <QObject>

namespace kv {

// Panel dismissal through Qt. Another client's clicks cannot be seen without a pointer grab, so an outside click is
// the application losing its active state (checked again a turn later, so that focus moving
// between two of its own windows does not count). Keys come from an application event filter.
class ApplicationDismissWatch final : public QObject, public PanelDismissWatch {
    Q_OBJECT
public:
    // `state` reads the application's state on the later turn (the application's own when empty).
    explicit ApplicationDismissWatch(std::function<Qt::ApplicationState()> state = {}, QObject* parent = nullptr);
    ~ApplicationDismissWatch() override;

    bool watchOutsideClicks(std::function<void()> onOutside) override;
    void stopOutsideClicks() override;
    bool watchKeys(std::function<bool(int key)> filter) override;
    void stopKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<Qt::ApplicationState()> state_;
    std::function<void()> onOutside_;
    std::function<bool(int)> keyFilter_;
    QMetaObject::Connection stateWatch_;
};

} // namespace kv
