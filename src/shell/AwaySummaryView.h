#pragma once
// The content of the away panel: how long the Mac was locked and how many events it recorded, the
// device activity and the sensor and capture events of that time on two short cards (the rest is
// counted and left to the History window), and a dock with "Review History" and "Dismiss".
#include <QHash>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace kv {

class AppModel;
class AppSettings;
class FitOrScrollBody;
class TextLabel;
class NotchDockBar;
class PanelViewport;
class DockPillButton;
class EventRow;
struct PanelEnvironment;

class AwaySummaryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidePadding = 30;
    static constexpr int kTopPadding = 4;
    static constexpr int kBottomPadding = 18;
    static constexpr int kSpacing = 12;
    static constexpr int kSectionsSpacing = 10;
    static constexpr int kSectionSpacing = 6;
    static constexpr int kRowSpacing = 2;
    static constexpr qreal kBadge = 28;
    static constexpr qreal kMoon = 15;

    explicit AwaySummaryView(const PanelEnvironment& env, QWidget* parent = nullptr);

    void refresh();

    QString subtitle() const;
    FitOrScrollBody* body() const { return body_; }
    NotchDockBar* dock() const { return dock_; }
    DockPillButton* reviewButton() const { return review_; }
    DockPillButton* dismissButton() const { return dismiss_; }
    // The section titles, the rows' event titles per section and the counter lines, for checks.
    QWidget* sectionsWidget() const { return sections_; }

private:
    void rebuildSections();

    AppModel& model_;
    AppSettings& settings_;
    PanelViewport& viewport_;
    QVBoxLayout* content_;
    TextLabel* subtitle_;
    QWidget* sections_;
    FitOrScrollBody* body_;
    NotchDockBar* dock_;
    DockPillButton* review_;
    DockPillButton* dismiss_;
    QHash<QUuid, EventRow*> rows_;
};

} // namespace kv
