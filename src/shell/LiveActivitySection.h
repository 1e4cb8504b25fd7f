#pragma once
// "Active now": how many apps use sensors, and one live row per app on a card, earliest start first.
// While the panel is shown the rows' clocks tick every second; while it is hidden they are drawn once
// and no timer runs. Rows are kept by bundle identifier within one of those two forms, so a row's
// quit answer survives ticks and other rows coming and going, and is dropped when its app leaves or
// the form changes.
#include "core/AppModel.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QWidget>

namespace kv {

class CardFrame;
class Clock;
class TextLabel;
class LiveRow;

class LiveActivitySection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 7;
    static constexpr Micros kTick = std::chrono::seconds(1);

    LiveActivitySection(AppModel& model, Clock& clock, Scheduler& scheduler, QWidget* parent = nullptr);

    // Shows `apps`; `ticking` is whether the panel is on screen.
    void setApps(const QList<AppModel::AppUse>& apps, bool ticking);

    bool isTicking() const { return timer_.isActive(); }
    TimerId tickTimer() const { return timer_.id(); }
    QList<LiveRow*> rows() const;
    LiveRow* row(const QString& bundleID) const { return rows_.value(bundleID); }
    QString countText() const;

private:
    void tick();
    void dropRows();

    AppModel& model_;
    Clock& clock_;
    Scheduler& scheduler_;
    ScopedTimer timer_;
    bool ticking_ = false;
    TextLabel* count_;
    CardFrame* card_;
    QHash<QString, LiveRow*> rows_;
};

} // namespace kv
