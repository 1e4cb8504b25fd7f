#pragma once
// The inspector's "Open Files" tab: the user picks a file or folder and sees the current user's
// processes holding it (or, for a folder, an entry directly inside it) open, with a status line
// that says what was read and when.
#include "inspector/FileHolders.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace kv {

class Clock;
class InspectorTableModel;
class InspectorTableView;
class ElidedPathView;

class FileHoldersView final : public QWidget {
    Q_OBJECT
public:
    // What the view reads and asks. The standard one runs lsof and shows the platform's open dialog.
    struct Backend {
        // Blocking, on a background thread.
        std::function<FileHolders::Result(const QString& path)> read;
        // Modal: the chosen file or folder, or nothing when cancelled.
        std::function<std::optional<QString>(QWidget* parent)> choose;
        const Clock* clock = nullptr;

        static Backend standard();
    };

    explicit FileHoldersView(QWidget* parent = nullptr);
    explicit FileHoldersView(Backend backend, QWidget* parent = nullptr);
    ~FileHoldersView() override;

    // Starts one read of `path`'s holders; a result of an earlier read that arrives later is dropped.
    void inspect(const QString& path);
    // Runs the open dialog and inspects what it returns.
    void choose();
    // Back to the initial state.
    void clear();

    const std::optional<QString>& selection() const { return selection_; }
    const std::vector<FileHolders::Entry>& entries() const { return entries_; }
    const QString& status() const { return status_; }
    bool busy() const { return busy_; }

    QPushButton* chooseButton() const { return chooseButton_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QPushButton* clearButton() const { return clearButton_; }
    ElidedPathView* pathView() const { return path_; }
    InspectorTableView* table() const { return table_; }
    InspectorTableModel* tableModel() const { return model_; }
    QLabel* statusLabel() const { return statusLabel_; }

    static inline const QString kInitial = QStringLiteral("Choose a file or folder to inspect.");
    static inline const QString kChecking = QStringLiteral("Checking visible processes…");
    static inline const QString kFailure =
        QStringLiteral("Could not inspect this selection. Check folder access and try again.");

private:
    void build();
    void applyColors();
    void apply(FileHolders::Result result);
    void render();

    Backend backend_;
    std::optional<QString> selection_;
    std::vector<FileHolders::Entry> entries_;
    QString status_ = kInitial;
    bool busy_ = false;
    // Bumped by every read and by Clear: only the newest read's result applies.
    std::uint64_t generation_ = 0;

    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
    QWidget* controls_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    ElidedPathView* path_ = nullptr;
    InspectorTableModel* model_ = nullptr;
    InspectorTableView* table_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

} // namespace kv
