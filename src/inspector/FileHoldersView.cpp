/*
 * Lets the user pick a path and lists its holders. inspect stores the selection, empties the list,
 * marks the view busy and starts a background read; apply turns the result into entries and a
 * status text and ends the busy state. inspect, apply and clear change only the members and then
 * call render, which carries them to the widgets. A generation number ties each result to the read
 * that asked for it.
 */
#include "inspector/FileHoldersView.h"

#include "core/Fmt.h"
#include "inspector/BackgroundRead.h"
#include "inspector/ElidedPathView.h"
#include "inspector/InspectorTableModel.h"
#include "inspector/InspectorTableView.h"
#include "inspector/InspectorViewStyle.h"
#include "inspector/ItemChooserView.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The order must match both the column list given to the model in build and the cells filled in
// render.
enum Column { processColumn, pidColumn, accessColumn, fileColumn };


} // namespace

FileHoldersView::Backend FileHoldersView::Backend::standard() {
    Backend b;
    b.read = [](const QString& path) { return FileHolders::read(path); };
    b.choose = [](QWidget* parent) { return ItemChooserView::choose(parent); };
    b.clock = &Clock::system();
    return b;
}

FileHoldersView::FileHoldersView(QWidget* parent) : FileHoldersView(Backend::standard(), parent) {}

FileHoldersView::FileHoldersView(Backend backend, QWidget* parent) : QWidget(parent), backend_(std::move(backend)) {
    // A caller's backend may leave the clock out, but apply uses it without a check.
    if (!backend_.clock) backend_.clock = &Clock::system();
    // Has to come first: applyColors and render use the widgets created here.
    build();
    InspectorViewStyle::followAppearance(this, [this] { applyColors(); });
    render();
}

FileHoldersView::~FileHoldersView() = default;

void FileHoldersView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    title_ = InspectorViewStyle::label(QStringLiteral("Open files"), InspectorViewStyle::title(QFont::Bold), this);
    explanation_ = InspectorViewStyle::label(QStringLiteral("See processes with a current reference to a file, or to a folder and its "
                                             "immediate entries. Access mode describes what a handle permits."),
                              InspectorViewStyle::body(), this);
    explanation_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(explanation_);

    controls_ = new QWidget(this);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    chooseButton_ = new QPushButton(QStringLiteral("Choose File or Folder…"), controls_);
    refreshButton_ = new QPushButton(QStringLiteral("Refresh"), controls_);
    clearButton_ = new QPushButton(QStringLiteral("Clear"), controls_);
    path_ = new ElidedPathView(controls_);
    path_->setFont(InspectorViewStyle::body());
    row->addWidget(chooseButton_);
    row->addWidget(refreshButton_);
    row->addWidget(clearButton_);
    row->addWidget(path_, 1);
    // Keeps the chooser at its natural width while the path is hidden.
    row->addStretch(0);
    column->addWidget(controls_);
    connect(chooseButton_, &QPushButton::clicked, this, [this] { choose(); });
    connect(refreshButton_, &QPushButton::clicked, this, [this] {
        if (selection_) inspect(*selection_);
    });
    connect(clearButton_, &QPushButton::clicked, this, [this] { clear(); });
    for (QWidget* control : {chooseButton_, refreshButton_, clearButton_}) InspectorViewStyle::showFocusRing(control);

    // The two flags on File make its text selectable and repeat it as a tooltip, which helps when
    // a long path is cut.
    model_ = new InspectorTableModel(
        {
            {QStringLiteral("Process")},
            {QStringLiteral("PID")},
            {QStringLiteral("Access")},
            {QStringLiteral("File"), true, true},
        },
        this);
    table_ = new InspectorTableView(model_, this);
    table_->setFont(InspectorViewStyle::body());
    // PID and Access keep these widths; the table gives the remaining width to its last column,
    // here File.
    table_->setFixedColumn(pidColumn, 60);
    table_->setFixedColumn(accessColumn, 90);
    column->addWidget(table_, 1);

    statusLabel_ = InspectorViewStyle::label(QString(), InspectorViewStyle::caption(), this);
    statusLabel_->setWordWrap(true);
    column->addWidget(statusLabel_);
}

void FileHoldersView::applyColors() {
    InspectorViewStyle::applyPalette(*this);
    const QColor secondary = InspectorViewStyle::secondary();
    InspectorViewStyle::setForeground(*explanation_, secondary);
    InspectorViewStyle::setForeground(*statusLabel_, secondary);
}

void FileHoldersView::choose() {
    if (!backend_.choose) return;
    // Cancelling returns nothing and leaves the selection, list and status as they were.
    const std::optional<QString> chosen = backend_.choose(window());
    if (chosen) inspect(*chosen);
}

void FileHoldersView::inspect(const QString& path) {
    selection_ = path;
    // Emptied before the read, so the old holders never stand beside a new path, and a failed read
    // leaves the list empty.
    entries_.clear();
    busy_ = true;
    status_ = kChecking;
    const std::uint64_t generation = ++generation_;
    render();
    auto read = backend_.read;
    // Holds its own copies of the function and the path, since it runs on another thread. Refresh
    // passes selection_ itself by reference, and that member can change before the work is done.
    std::function<FileHolders::Result()> work = [read, path]() -> FileHolders::Result {
        // A backend without a read function counts as a failed run, so apply still ends the busy
        // state.
        if (!read) return {{}, FileHolders::Failure::query};
        return read(path);
    };
    readInBackground<FileHolders::Result>(this, std::move(work), [this, generation](FileHolders::Result result) {
        // If reads 1 and 2 overlap, generation_ is 2: result 1 is dropped and the view stays busy
        // until result 2 arrives.
        if (generation == generation_) apply(std::move(result));
    });
}

void FileHoldersView::apply(FileHolders::Result result) {
    if (result.ok()) {
        entries_ = std::move(result.entries);
        // Counts references, not processes: one process holding two files of the folder counts as
        // 2.
        status_ = QString::number(entries_.size()) + QStringLiteral(" visible references at ") +
                  Fmt::secondsFormatter().format(backend_.clock->now()) +
                  QStringLiteral(". Closed handles and restricted processes can be missed.");
    } else {
        status_ = kFailure;
    }
    busy_ = false;
    render();
}

void FileHoldersView::clear() {
    // Its button is disabled while a read runs.
    if (busy_) return;
    ++generation_;
    selection_.reset();
    entries_.clear();
    status_ = kInitial;
    render();
}

void FileHoldersView::render() {
    // Disabling the row disables the buttons inside it, so the user cannot start another read from
    // here before apply has run.
    controls_->setEnabled(!busy_);
    const bool selected = selection_.has_value();
    refreshButton_->setVisible(selected);
    clearButton_->setVisible(selected);
    path_->setVisible(selected);
    path_->setPath(selection_.value_or(QString()));

    std::vector<QStringList> cells;
    cells.reserve(entries_.size());
    for (const auto& e : entries_) cells.push_back({e.process, QString::number(e.pid), e.access, e.path});
    model_->setRows(std::move(cells));
    statusLabel_->setText(status_);
}

} // namespace kv
