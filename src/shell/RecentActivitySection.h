#pragma once
// "Recent activity": a "History" button and the three newest finished sensor sessions or saved
// captures, or a line saying they will appear here.
#include "records/WatchEvent.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace kv {

class EventRow;
class TextLabel;
class NotchPrimaryPillButton;

class RecentActivitySection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;
    static constexpr int kEmptyPadding = 10;

    // `openHistory` runs on "History".
    explicit RecentActivitySection(std::function<void()> openHistory, QWidget* parent = nullptr);

    void refresh(const QList<WatchEvent>& history);

    QList<EventRow*> rows() const;
    bool showsEmptyText() const;
    NotchPrimaryPillButton* historyButton() const { return history_; }

private:
    QVBoxLayout* list_;
    QWidget* empty_;
    NotchPrimaryPillButton* history_;
    QHash<QUuid, EventRow*> rows_;
};

} // namespace kv
