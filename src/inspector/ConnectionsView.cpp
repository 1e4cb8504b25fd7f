/*
 * Shows the TCP sockets in a searchable table, read when the view is first shown and again on
 * Refresh. refresh() empties the list and starts a background read; apply() takes the result on
 * the main thread and stores either entries or an error. render() then brings the widgets in line
 * with those members, and typing a search only runs it again over the entries already held. The
 * reading, the clock and the firewall are reached through the Backend, so a caller can put its own
 * functions in their place.
 */
#include "inspector/ConnectionsView.h"

#include "core/Fmt.h"
#include "inspector/ApplicationLookup.h"
#include "inspector/BackgroundRead.h"
#include "inspector/InspectorTableModel.h"
#include "inspector/InspectorTableView.h"
#include "inspector/InspectorViewStyle.h"
#include "inspector/OpenFileQuery.h"
#include "kit/BusyIndicator.h"
#include "kit/Theme.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace kv {

namespace {

// The order has to match both the column list given to the model in build() and the cells put
// together in render().
enum Column { processColumn, pidColumn, evidenceColumn, localColumn, remoteColumn };

// Composing first makes an accented letter typed as one code point match the same letter stored as
// two. Stored texts and the search text both pass through here, so they can be compared directly.
QString folded(const QString& s) {
    return QLocale::system().toLower(s.normalized(QString::NormalizationForm_C));
}

// A process id is a name rather than a quantity, so 12345 is shown without a group separator.
QString pidText(std::int64_t pid) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(pid));
}


} // namespace

ConnectionsView::Backend ConnectionsView::Backend::standard() {
    Backend b;
    // Runs on a background thread and so must not touch the view. A failed run gives nothing at
    // all, which apply() reports as an error, whereas an empty list means that no socket was
    // found.
    b.read = []() -> std::optional<std::vector<ConnectionSnapshot::Entry>> {
        const OpenFileQuery::Result run = OpenFileQuery().run(ConnectionSnapshot::arguments());
        if (!run.ok()) return std::nullopt;
        return ConnectionSnapshot::parse(run.bytes);
    };
    b.clock = &Clock::system();
    // Shared because a std::function has to be copyable: all copies use the one lookup, and its
    // cache lasts from call to call.
    auto lookup = std::make_shared<ApplicationLookup>(kFirewallIdentifier);
    b.firewall = [lookup] { return lookup->location(); };
    b.openFirewall = [](const QString& entry) {
        // Does not wait for the launched program. The entry is passed as an argument of its own,
        // so spaces in its path need no quoting.
        QProcess::startDetached(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
    };
    return b;
}

ConnectionsView::ConnectionsView(QWidget* parent) : ConnectionsView(Backend::standard(), parent) {}

ConnectionsView::ConnectionsView(Backend backend, QWidget* parent) : QWidget(parent), backend_(std::move(backend)) {
    // apply() uses the clock without a check, so a backend that leaves it null gets the system one
    // here.
    if (!backend_.clock) backend_.clock = &Clock::system();
    // Has to come first: applyColors() and render() both use the widgets made in it.
    build();
    InspectorViewStyle::followAppearance(this, [this] { applyColors(); });
    render();
}

ConnectionsView::~ConnectionsView() = default;

void ConnectionsView::build() {
    // The window's minimum (630 × 400) holds the tab bar and this view together.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    // The firewall is looked for each time the header is drawn, so one installed or removed while
    // the window is open shows or hides its button.
    header_ = new QWidget(this);
    // eventFilter() waits for this widget's paint events to look for the firewall again.
    header_->installEventFilter(this);
    auto* header = new QHBoxLayout(header_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    title_ = InspectorViewStyle::label(QStringLiteral("Network Connections"), InspectorViewStyle::title(QFont::DemiBold), this);
    subtitle_ = InspectorViewStyle::label(QStringLiteral("TCP socket owners visible to your account."), InspectorViewStyle::body(), this);
    titleBlock->addWidget(title_);
    titleBlock->addWidget(subtitle_);
    header->addLayout(titleBlock);
    header->addStretch(1);
    firewallButton_ = new QPushButton(QStringLiteral("Open LuLu"), this);
    firewallButton_->setToolTip(QStringLiteral("Open the installed network firewall"));
    connect(firewallButton_, &QPushButton::clicked, this, [this] {
        // Checked at the click as well, because eventFilter() hides the button only later, through
        // the event queue, and the location may already be gone.
        if (firewallLocation_ && backend_.openFirewall) backend_.openFirewall(*firewallLocation_);
    });
    refreshButton_ = new QPushButton(QStringLiteral("Refresh"), this);
    connect(refreshButton_, &QPushButton::clicked, this, [this] { refresh(); });
    header->addWidget(firewallButton_, 0, Qt::AlignTop);
    header->addWidget(refreshButton_, 0, Qt::AlignTop);
    column->addWidget(header_);

    searchField_ = new QLineEdit(this);
    searchField_->setPlaceholderText(QStringLiteral("Find a process, PID, or address"));
    searchField_->setFont(InspectorViewStyle::body());
    searchField_->setClearButtonEnabled(true);
    connect(searchField_, &QLineEdit::textChanged, this, [this] { render(); });
    column->addWidget(searchField_);
    for (QWidget* control : {static_cast<QWidget*>(searchField_), static_cast<QWidget*>(firewallButton_),
                             static_cast<QWidget*>(refreshButton_)})
        InspectorViewStyle::showFocusRing(control);

    errorRow_ = new QWidget(this);
    auto* errorLayout = new QHBoxLayout(errorRow_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    errorIcon_ = new QLabel(errorRow_);
    errorText_ = InspectorViewStyle::label(QString(), InspectorViewStyle::body(), errorRow_);
    errorLayout->addWidget(errorIcon_);
    errorLayout->addWidget(errorText_, 1);
    column->addWidget(errorRow_);

    const QFont mono = Theme::monospaced(Theme::systemFont(12));
    model_ = new InspectorTableModel(
        {
            {QStringLiteral("Process")},
            {QStringLiteral("PID"), false, false, Theme::monospaced(InspectorViewStyle::body())},
            {QStringLiteral("TCP evidence")},
            {QStringLiteral("Local address"), true, false, mono},
            {QStringLiteral("Remote address"), true, false, mono},
        },
        this);
    body_ = new QStackedWidget(this);
    table_ = new InspectorTableView(model_, body_);
    table_->setFont(InspectorViewStyle::body());
    // At least 55, ideally 70, at most 100: the digits of any process id fit.
    table_->setColumnRange(pidColumn, 55, 70, 100);
    // Whole addresses: the process and evidence texts give way first.
    table_->keepWhole(localColumn);
    table_->keepWhole(remoteColumn);
    auto* empty = new QWidget(body_);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    spinner_ = new BusyIndicator(16, empty);
    emptyLayout->addWidget(spinner_, 0, Qt::AlignHCenter);
    emptyText_ = InspectorViewStyle::label(QString(), InspectorViewStyle::body(), empty);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addStretch(1);
    // The table is page 0 and the empty page is page 1. render() picks the empty page by that
    // index, so the order of these two calls matters.
    body_->addWidget(table_);
    body_->addWidget(empty);
    column->addWidget(body_, 1);

    auto* footer = new QHBoxLayout;
    footnote_ = InspectorViewStyle::label(QStringLiteral("Opening outbound identifies an active TCP handshake. Established sockets "
                                          "alone do not identify the initiator."),
                           InspectorViewStyle::caption(), this);
    updated_ = InspectorViewStyle::label(QString(), InspectorViewStyle::caption(), this);
    // Wraps rather than clipping when the window is narrow.
    footnote_->setWordWrap(true);
    footer->addWidget(footnote_, 1);
    footer->addSpacing(8);
    footer->addWidget(updated_, 0, Qt::AlignVCenter);
    column->addLayout(footer);
}

void ConnectionsView::applyColors() {
    InspectorViewStyle::applyPalette(*this);
    const QColor secondary = InspectorViewStyle::secondary();
    for (QLabel* label : {subtitle_, emptyText_, footnote_, updated_}) InspectorViewStyle::setForeground(*label, secondary);
    InspectorViewStyle::setForeground(*errorText_, InspectorViewStyle::warning());
    // A pixmap keeps the colour it was drawn in, so it is made anew whenever the colours are
    // applied. A size of 16 at a pixel ratio of 2 asks for up to 32 × 32 real pixels.
    errorIcon_->setPixmap(InspectorViewStyle::symbolIcon(u"exclamationmark.circle", InspectorViewStyle::warning())
                              .pixmap(QSize(16, 16), 2.0));
    const QColor tint = Theme::inspectorTint().current();
    refreshButton_->setIcon(InspectorViewStyle::symbolIcon(u"arrow.clockwise", tint));
    spinner_->setColor(secondary);
}

void ConnectionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once a read has succeeded or is running, showing the view again keeps its list and only
    // looks for the firewall. After a failed read lastRefresh_ is empty, so the next showing tries
    // again.
    if (lastRefresh_ || refreshing_)
        lookUpFirewall();
    else
        refresh();
}

// Ends in render(), which refresh() relies on to show its cleared, busy state.
void ConnectionsView::lookUpFirewall() {
    firewallLocation_ = backend_.firewall ? backend_.firewall() : std::nullopt;
    render();
}

bool ConnectionsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::Paint && backend_.firewall) {
        std::optional<QString> found = backend_.firewall();
        // Only a change queues work; a paint that finds the same location leaves the button alone.
        if (found != firewallLocation_) {
            firewallLocation_ = std::move(found);
            // Not while painting: showing or hiding the button lays the header out again.
            QMetaObject::invokeMethod(this, [this] { firewallButton_->setVisible(firewallLocation_.has_value()); },
                                      Qt::QueuedConnection);
        }
    }
    // The event is passed on and not swallowed, so the header still paints itself.
    return QWidget::eventFilter(watched, event);
}

void ConnectionsView::refresh() {
    // One read at a time: a second one could finish first and have its newer list overwritten by
    // the older.
    if (refreshing_) return;
    // Set before lookUpFirewall() renders, so that the button is disabled and the empty page shows
    // the spinner and not "No matching TCP sockets visible".
    refreshing_ = true;
    error_.reset();
    setEntries({});
    lastRefresh_.reset();
    lookUpFirewall();
    using Result = std::optional<std::vector<ConnectionSnapshot::Entry>>;
    // A backend without a read function gives no result, which takes the same path as a failed
    // read. The function is copied, so the backend's own stays usable for the next refresh.
    std::function<Result()> read = backend_.read ? backend_.read : [] { return Result(); };
    // Passing the view as context is what makes capturing it valid: if it has been deleted by
    // then, the result is dropped and apply() is not called.
    readInBackground<Result>(this, std::move(read), [this](Result result) { apply(std::move(result)); });
}

void ConnectionsView::apply(std::optional<std::vector<ConnectionSnapshot::Entry>> result) {
    if (result) {
        setEntries(std::move(*result));
        lastRefresh_ = backend_.clock->now();
    } else {
        // refresh() has already cleared the entries and the time, so a failure leaves an empty
        // list under the error row and no "Updated" text.
        error_ = kFailure;
    }
    // Must precede render(), which would otherwise leave the button disabled and the spinner
    // showing.
    refreshing_ = false;
    render();
}

// folded_ runs parallel to entries_, index for index, so the two are replaced together here.
// Folding once per read spares filtered() from doing it at each keystroke. The order process,
// local, endpoint is the one filtered() unpacks.
void ConnectionsView::setEntries(std::vector<ConnectionSnapshot::Entry> entries) {
    entries_ = std::move(entries);
    folded_.clear();
    folded_.reserve(entries_.size());
    for (const auto& e : entries_) folded_.push_back({folded(e.process), folded(e.local), folded(e.endpoint)});
}

QString ConnectionsView::search() const { return searchField_->text(); }

// A changed text makes the field emit textChanged, which runs render(), so nothing more is needed
// here.
void ConnectionsView::setSearch(const QString& text) { searchField_->setText(text); }

std::vector<ConnectionSnapshot::Entry> ConnectionsView::filtered() const {
    const QString query = search().trimmed();
    // A search of spaces alone counts as no search and keeps every entry.
    if (query.isEmpty()) return entries_;
    const QString needle = folded(query);
    std::vector<ConnectionSnapshot::Entry> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& [process, local, endpoint] = folded_[i];
        // A match anywhere in a field is enough: "80" keeps process id 1803 as well as an address
        // that contains 8080. The process id is compared with the trimmed text as typed, in plain
        // digits.
        if (process.contains(needle) || local.contains(needle) || endpoint.contains(needle) ||
            QString::number(entries_[i].pid).contains(query))
            kept.push_back(entries_[i]);
    }
    return kept;
}

// render() asks for this when no row is left and no read is running. The error comes first because
// the list is empty then too; entries that exist but are not shown can only have been removed by
// the search.
QString ConnectionsView::emptyMessage() const {
    if (error_) return QStringLiteral("Connection list unavailable");
    if (!entries_.empty()) return QStringLiteral("No matches");
    return QStringLiteral("No matching TCP sockets visible");
}

// Any other state, "Unknown" among them, is shown as it was read.
QString ConnectionsView::evidence(const QString& state) {
    if (state == QLatin1String("SYN_SENT")) return QStringLiteral("Opening outbound");
    if (state == QLatin1String("ESTABLISHED")) return QStringLiteral("Established");
    return state;
}

bool ConnectionsView::showsTable() const { return body_->currentWidget() == table_; }

void ConnectionsView::render() {
    refreshButton_->setEnabled(!refreshing_);
    firewallButton_->setVisible(firewallLocation_.has_value());
    errorRow_->setVisible(error_.has_value());
    errorText_->setText(error_.value_or(QString()));

    const std::vector<ConnectionSnapshot::Entry> rows = filtered();
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (const auto& e : rows) cells.push_back({e.process, pidText(e.pid), evidence(e.state), e.local, e.endpoint});
    model_->setRows(std::move(cells));
    // The rows are the filtered ones, so this page stands for a running read, a failed one, an
    // empty result and a search without matches alike.
    if (rows.empty()) {
        spinner_->setVisible(refreshing_);
        emptyText_->setText(refreshing_ ? QStringLiteral("Reading connections…") : emptyMessage());
        body_->setCurrentIndex(1);
    } else {
        body_->setCurrentWidget(table_);
    }
    // Hidden until a read succeeds, and hidden again from the start of each refresh, so the time
    // shown belongs to the list on screen.
    updated_->setVisible(lastRefresh_.has_value());
    if (lastRefresh_) updated_->setText(QStringLiteral("Updated ") + Fmt::secondsFormatter().format(*lastRefresh_));
}

} // namespace kv
