#pragma once
// The inspector's "Network" tab: the current user's TCP sockets that are established or opening,
// with their processes, narrowed by a search text; read again by Refresh and whenever the tab is
// shown without a successful read.
#include "inspector/ConnectionSnapshot.h"
#include "platform/PlatformWords.h"
#include "platform/Date.h"

#include <QString>
#include <QWidget>

#include <array>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kv {

class Clock;
class InspectorTableModel;
class InspectorTableView;
class BusyIndicator;

class ConnectionsView final : public QWidget {
    Q_OBJECT
public:
    // What the view reads and opens. The standard one runs lsof and looks for the installed firewall.
    struct Backend {
        // Blocking, on a background thread: the parsed list, or nothing when the run failed.
        std::function<std::optional<std::vector<ConnectionSnapshot::Entry>>()> read;
        const Clock* clock = nullptr;
        // The installed firewall application's location, looked up each time the header is drawn
        // (the standard one reads the disk only after the application folders changed); and how
        // to open it.
        std::function<std::optional<QString>()> firewall;
        std::function<void(const QString&)> openFirewall;

        static Backend standard();
    };

    explicit ConnectionsView(QWidget* parent = nullptr);
    explicit ConnectionsView(Backend backend, QWidget* parent = nullptr);
    ~ConnectionsView() override;

    // Starts one read unless one runs.
    void refresh();

    const std::vector<ConnectionSnapshot::Entry>& entries() const { return entries_; }
    bool refreshing() const { return refreshing_; }
    const std::optional<Date>& lastRefresh() const { return lastRefresh_; }
    const std::optional<QString>& error() const { return error_; }
    QString search() const;
    void setSearch(const QString& text);

    // The entries the search keeps, in list order.
    std::vector<ConnectionSnapshot::Entry> filtered() const;
    QString emptyMessage() const;
    // The "TCP evidence" text of a state.
    static QString evidence(const QString& state);

    QPushButton* refreshButton() const { return refreshButton_; }
    QPushButton* firewallButton() const { return firewallButton_; }
    QWidget* header() const { return header_; }
    QLineEdit* searchField() const { return searchField_; }
    InspectorTableView* table() const { return table_; }
    InspectorTableModel* tableModel() const { return model_; }
    QLabel* errorLabel() const { return errorText_; }
    QLabel* emptyLabel() const { return emptyText_; }
    QLabel* updatedLabel() const { return updated_; }
    bool showsTable() const;

    static inline const QString kFirewallIdentifier = QStringLiteral("com.objective-see.lulu.app");
    static inline const QString kFailure = PlatformWords::connectionsFailed();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void applyColors();
    void lookUpFirewall();
    void apply(std::optional<std::vector<ConnectionSnapshot::Entry>> result);
    void setEntries(std::vector<ConnectionSnapshot::Entry> entries);
    void render();

    Backend backend_;
    std::vector<ConnectionSnapshot::Entry> entries_;
    // Each entry's process, local and endpoint in canonical form and lower case, for the search.
    std::vector<std::array<QString, 3>> folded_;
    bool refreshing_ = false;
    std::optional<Date> lastRefresh_;
    std::optional<QString> error_;
    std::optional<QString> firewallLocation_;

    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* firewallButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QLabel* errorIcon_ = nullptr;
    QLabel* errorText_ = nullptr;
    QStackedWidget* body_ = nullptr;
    InspectorTableModel* model_ = nullptr;
    InspectorTableView* table_ = nullptr;
    BusyIndicator* spinner_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* footnote_ = nullptr;
    QLabel* updated_ = nullptr;
};

} // namespace kv
