#pragma once
// The Permissions section: a card with the Input Monitoring and Full Disk Access rows, the request
// and coverage buttons (each only while it applies) and a note on where live activity comes from.
#include <QWidget>

class QAbstractButton;

namespace kv {

struct SettingsContext;
class PermissionRow;

class PermissionsTab : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsTab(SettingsContext& context, QWidget* parent = nullptr);

    PermissionRow* inputRow() const { return input_; }
    PermissionRow* diskRow() const { return disk_; }
    QAbstractButton* requestButton() const { return request_; }
    QAbstractButton* coverageButton() const { return coverage_; }

private:
    void refresh();

    SettingsContext& context_;
    PermissionRow* input_;
    PermissionRow* disk_;
    QWidget* buttons_;
    QAbstractButton* request_;
    QAbstractButton* coverage_;
};

} // namespace kv
