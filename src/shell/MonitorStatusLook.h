#pragma once
// How the main panel shows the health of the sensor feed: the status pill's text and dot colour, and
// the notice that explains a status other than reporting.
#include "core/AppModel.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kv {

struct MonitorStatusLook {
    QString text;
    QColor dot;
    std::optional<QString> detail;

    static MonitorStatusLook of(AppModel::MonitorStatus status);
};

} // namespace kv
