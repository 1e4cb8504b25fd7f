/*
 * Assembles headings and setting rows from plain widgets and hands them back finished. Neither
 * builder keeps a reference, so the caller or the Qt parent holds the result.
 */
#include "settings/SettingsRows.h"

#include "kit/TextLabel.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {

QWidget* sectionCardHeader(const QString& title, const QString& symbol, QWidget* parent) {
    auto* header = new TextLabel(title, Theme::labelStrong(), Theme::textSecondary(), parent);
    header->setLead({symbol, 11, QFont::DemiBold, Theme::vellin(), 6});
    header->setHeading(true);
    return header;
}

QWidget* settingRow(const QString& title, const std::optional<QString>& detail, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 9, 12, 9);
    line->setSpacing(10); // also the least room before the control (8)
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(new TextLabel(title, Theme::labelStrong(), Theme::textPrimary(), row));
    // Without a detail no label is added, so the title alone is centred against the control.
    if (detail) texts->addWidget(new TextLabel(*detail, Theme::micro(), Theme::textSecondary(), row));
    line->addLayout(texts, 1);
    // A null control is allowed and leaves a row of text only; otherwise adding it to the layout
    // makes it a child of the row.
    if (control) line->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

} // namespace kv
