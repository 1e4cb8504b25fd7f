#pragma once
// The two row builders of the settings cards.
#include <QString>

#include <optional>

class QWidget;

namespace kv {

// A card's heading: the symbol (11, semibold, vellin) and the title (strong label, secondary text),
// 6 apart.
QWidget* sectionCardHeader(const QString& title, const QString& symbol, QWidget* parent = nullptr);

// One labelled setting: the title (strong label, primary text) over an optional detail (micro,
// secondary text), each on one line, then at least 8 of space and the control. Inset 12 beside and
// 9 above and below; no surface of its own. The row takes ownership of `control`.
QWidget* settingRow(const QString& title, const std::optional<QString>& detail, QWidget* control,
                    QWidget* parent = nullptr);

} // namespace kv
