#pragma once
// One permission in the Permissions card: the icon tile, the title with an "Allowed" badge while
// the permission is known to be granted, the detail (wrapping), and an "Open" pill that opens the
// permission's page of the system settings.
#include "core/SystemSettingsPane.h"

#include <QWidget>

#include <optional>

class QAbstractButton;

namespace kv {

class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(const QString& title, const QString& symbol, const QString& detail, std::optional<bool> isAllowed,
                  SystemSettingsPane pane, QWidget* parent = nullptr);

    // Only true shows the badge; false and none look the same.
    void setAllowed(std::optional<bool> isAllowed);
    bool showsBadge() const;
    QWidget* badge() const { return badge_; }
    QAbstractButton* openButton() const { return open_; }

private:
    QWidget* badge_;
    QAbstractButton* open_;
};

} // namespace kv
