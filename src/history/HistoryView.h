#pragma once
// The whole content of the History window: the title bar with the export and clear actions, the
// store's storage notice, the search field and filter chips, the statistics of the chosen filter and
// the filtered history grouped by day (or a sentence when there is nothing to list). Always dark.
//
// A change of the chip rebuilds the list and the statistics from the store at once; the search text
// is searched for a slice at a time from its key on, between the keys that follow, and the list shows
// the result once typing pauses. A change of the store's events while the window is shown puts in,
// changes or takes out the rows it concerns (a rebuild only where the list cannot follow it). A hidden
// window lets its list go, gives the memory back, and rebuilds when it is shown again. A new chip or
// search shows its result from the top; a change of the store keeps the item at the top of the list in
// place.
// A change of the muted apps repaints the rows. The list is a Tab stop whose current row the arrows,
// PageUp/PageDown and Home/End move; the Menu key and Shift+F10 open that row's menu, the one a right
// click opens. The rows' context menu, the alerts and the export live
// in HistoryViewActions.cpp.
#include "core/DateFormatter.h"
#include "core/Fmt.h"
#include "history/HistoryFilter.h"
#include "history/HistoryListModel.h"
#include "history/HistorySearch.h"
#include "kit/AlertDialog.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;

namespace kv {

struct EventsEdit;
class AppModel;
class AppSettings;
class EventStore;
class FileViewer;
class FilterChip;
class HistoryDelegate;
class HistoryEmptyState;
class HistoryListView;
class SavePanel;
class SearchField;
class StatRow;
class StatTile;
class StorageNotice;
class ZfButton;

// What tests replace: the save panel, the file manager, the clock, locale and zone of dates, and the
// timers. Absent ones are the system's.
struct HistoryViewPorts {
    SavePanel* savePanel = nullptr;
    FileViewer* fileViewer = nullptr;
    std::optional<Fmt::Context> context;
    Scheduler* scheduler = nullptr;
};

class HistoryView final : public QWidget {
    Q_OBJECT
public:
    using Ports = HistoryViewPorts;

    HistoryView(AppModel& model, EventStore& store, AppSettings& settings, QWidget* parent = nullptr, Ports ports = {});
    ~HistoryView() override;

    static constexpr int kPadding = 16;
    static constexpr int kSpacing = 12;
    static constexpr int kTitleHeight = 28;
    static constexpr int kToolbarSpacing = 6;
    static constexpr int kTileSpacing = 8;
    static constexpr QSize kMinimumSize{640, 440};
    static constexpr QSize kIdealSize{640, 640};
    // How long the search text must rest before the list follows it: keys typed faster than this
    // rebuild the list once, and the list still follows the last key within a tenth of a second.
    static constexpr Micros kSearchSettle = std::chrono::milliseconds(60);
    // How many events the search tests, and how many steps the list of what it found takes
    // (HistoryListModel::Making), between two looks at the time: a fraction of a millisecond's work.
    static constexpr qsizetype kSearchSlice = 16384;
    static constexpr qsizetype kListSlice = 4096;
    // How long one turn of the event loop searches or makes the list before keys and painting get
    // their turn: a key waits this long for its echo at most, and a search of a long history takes a
    // few turns rather than hundreds.
    static constexpr Micros kTurnBudget = std::chrono::milliseconds(8);

    static inline const QString kTitle = QStringLiteral("History");
    static inline const QString kExportName = QStringLiteral("Kestravine History.csv");
    static inline const QString kClearTitle = QStringLiteral("Clear completed history?");
    static inline const QString kClearMessage =
        QStringLiteral("Completed events will be deleted. Live activity and alert preferences stay in place.");
    static inline const QString kExportFailed = QStringLiteral("Couldn\u2019t export history");
    static inline const QString kQuitTitle = QStringLiteral("Quit request");
    static inline const QString kQuitRequested = QStringLiteral("Quit requested.");
    static inline const QString kCapturesHelp = QStringLiteral("Saved screenshots and possible recordings");

    // View state.
    const HistoryFilter& filter() const { return filter_; }
    const QString& query() const { return query_; }
    bool confirmClear() const { return confirmClear_; }
    const std::optional<QString>& exportProblem() const { return exportProblem_; }
    const std::optional<QString>& quitNotice() const { return quitNotice_; }

    // The parts, for the window's tests.
    QLineEdit* searchEdit() const;
    const QList<FilterChip*>& chips() const { return chips_; }
    ZfButton* exportButton() const { return exportButton_; }
    ZfButton* clearButton() const { return clearButton_; }
    StorageNotice* notice() const { return notice_; }
    const QList<StatTile*>& statTiles() const { return tiles_; }
    StatRow* statRow() const { return statRow_; }
    HistoryListView* listView() const { return list_; }
    const HistoryListModel& listModel() const { return *model_; }
    HistoryDelegate& delegate() const { return *delegate_; }
    HistoryEmptyState* emptyState() const { return empty_; }
    // The alerts while they are shown.
    AlertDialog* clearAlert() const { return clearAlert_; }
    AlertDialog* exportAlert() const { return exportAlert_; }
    AlertDialog* quitAlert() const { return quitAlert_; }

    // The window's colours (the kit's one dark palette), set on the view and on every menu and
    // dialog it opens.
    static QPalette darkPalette();

    // The context menu of the list item at `row`, built from the current muted apps; none when no
    // action applies (or the item is a header). The caller owns it.
    QMenu* menuFor(int row, QWidget* parent = nullptr);

    // The Export CSV action: asks for a file, then writes the filtered history to it.
    void exportCSV();
    // The Clear action: asks before clearing.
    void askToClear();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    // An export has finished writing (or failed).
    void exportFinished();

private:
    void buildTitleBar(QWidget* bar);
    void buildToolbar(QWidget* bar);
    void setFilter(const HistoryFilter& filter);
    void setQuery(const QString& query);
    // Begins searching for the text typed, or narrows the search under way to it.
    void startSearch();
    // Shows the list of the search's result once it is made and the text has rested.
    void showWhenMade();
    // Searches, or makes the list of what was found, a slice further; shows it once made and rested.
    void searchOn();
    void eventsEdited(const EventsEdit& edit);
    // A search under way, or its list waiting to be shown, after a change of the store. True when
    // it showed the list of what it found.
    bool searchAfterChange(const EventsEdit& edit);
    // Lets the list go until the window is shown again, remembering where it stood.
    void release();
    // Searches and makes the list at once (a new chip, a changed store, the window shown).
    void rebuild();
    // Shows a list made, where the list stood when it has the same chip and search.
    void showList(HistoryListModel::Making&& made);
    // The list, or the empty state when nothing is listed.
    void showBody();
    // Where the list stands now: the item at its top and how far up it begins, and the scroll value.
    struct Place {
        std::optional<HistoryListModel::Key> top;
        int topOffset = 0;
        int scroll = 0;
    };
    std::optional<Place> place() const;
    void restore(const std::optional<Place>& place);
    void showStats(const HistoryStats& stats);
    // A row's menu: at the pointer for a right click, over the row for the keyboard's menu keys.
    void showMenu(QPoint pos);
    void showMenuOfCurrent(const QModelIndex& index);
    void popUpMenu(int row, QPoint globalPos);
    void writeExport(const QString& path);
    AlertDialog* makeAlert(const QString& title, const QString& message);
    void showExportProblem(const QString& problem);
    void showQuitNotice(const QString& notice);
    void showOneButtonAlert(QPointer<AlertDialog>& alert, std::optional<QString>& state, const QString& title,
                            const QString& message);

    AppModel& appModel_;
    EventStore& store_;
    SavePanel& savePanel_;
    FileViewer& fileViewer_;
    Fmt::Context ctx_;
    DateFormatter startTime_;
    DateFormatter fileDate_;

    HistoryFilter filter_;
    QString query_;
    bool confirmClear_ = false;
    std::optional<QString> exportProblem_;
    std::optional<QString> quitNotice_;

    Scheduler& scheduler_;
    ScopedTimer searchSettle_;
    // The search for the text typed, a slice a turn.
    HistorySearch matcher_;
    ScopedTimer searchSlice_;
    // The list of what it found, made a slice a turn once it is done.
    std::optional<HistoryListModel::Making> making_;
    bool settled_ = false; // the text has rested since its last key
    // The chip and the normalised search text of the list shown; nothing before the first rebuild.
    std::optional<std::pair<HistoryFilter, QString>> shown_;
    // The window was hidden: the list was emptied and `kept_` remembers where it stood, for the
    // rebuild when the window is shown.
    bool stale_ = false;
    std::optional<Place> kept_;

    ZfButton* exportButton_ = nullptr;
    ZfButton* clearButton_ = nullptr;
    StorageNotice* notice_ = nullptr;
    SearchField* search_ = nullptr;
    QList<FilterChip*> chips_;
    QList<HistoryFilter> chipFilters_;
    QWidget* tileRow_ = nullptr;
    QList<StatTile*> tiles_;
    StatRow* statRow_ = nullptr;
    QStackedWidget* body_ = nullptr;
    HistoryListView* list_ = nullptr;
    HistoryListModel* model_ = nullptr;
    HistoryDelegate* delegate_ = nullptr;
    HistoryEmptyState* empty_ = nullptr;
    QPointer<AlertDialog> clearAlert_;
    QPointer<AlertDialog> exportAlert_;
    QPointer<AlertDialog> quitAlert_;
};

} // namespace kv
