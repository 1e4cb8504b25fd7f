#pragma once
// The open dialog of the Open Files tab: one existing file, or a folder accepted as it stands when
// it is selected and Open is pressed (a double click still opens the folder to look inside).
#include <QFileDialog>

#include <optional>

namespace kv {

class ItemChooserView final : public QFileDialog {
    Q_OBJECT
public:
    explicit ItemChooserView(QWidget* parent = nullptr);

    // Runs the dialog modally: the chosen path, or nothing when cancelled.
    static std::optional<QString> choose(QWidget* parent);

public slots:
    void accept() override;
};

} // namespace kv
