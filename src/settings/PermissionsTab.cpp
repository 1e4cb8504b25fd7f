/*
 * Builds the permissions page once, then lets refresh() adjust it to the model. Signals for the
 * input grant and the capture root both lead to refresh(), which rereads both values instead of
 * relying on what a signal carries. From them it sets the input row's badge and decides which
 * buttons show. Clicks go the other way: one asks the model for access, the other changes the
 * shared view state to lead to the captures section.
 */
#include "settings/PermissionsTab.h"

#include "core/AppModel.h"
#include "kit/Badges.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "platform/PlatformWords.h"
#include "settings/PermissionRow.h"
#include "settings/SettingsContext.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsViewState.h"
#include "settings/WrappingText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {

PermissionsTab::PermissionsTab(SettingsContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);

    auto* card = new SettingsCard(this);
    input_ = new PermissionRow(PlatformWords::inputAccessTitle(), QStringLiteral("keyboard"),
                               PlatformWords::inputAccessDetail(), std::nullopt, SystemSettingsPane::input, card);
    // Built with none, and refresh() does not touch this row, so its badge stays hidden unless a
    // caller sets it through diskRow().
    disk_ = new PermissionRow(PlatformWords::folderAccessTitle(), QStringLiteral("internaldrive"),
                              PlatformWords::folderAccessDetail(), std::nullopt, SystemSettingsPane::fullDiskAccess, card);
    card->column()->addWidget(input_);
    auto* divider = new QHBoxLayout;
    divider->setContentsMargins(46, 0, 0, 0);
    divider->addWidget(new ZfDivider(card));
    card->column()->addLayout(divider);
    card->column()->addWidget(disk_);
    column->addWidget(card);

    // Both buttons sit in a widget of their own so that they can be hidden as one; a hidden widget
    // takes no room in the column, nor the spacing of 11 around it.
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    request_ = new SettingsPillButton(
        ZfButtonLabel{PlatformWords::inputAccessRequest(), std::nullopt, QStringLiteral("lock.open")},
        SettingsPillButtonStyle{}, buttons_);
    coverage_ = new SettingsPillButton(
        ZfButtonLabel{QStringLiteral("Check Folder Coverage"), std::nullopt, QStringLiteral("magnifyingglass")},
        SettingsPillButtonStyle{}, buttons_);
    row->addWidget(request_);
    row->addWidget(coverage_);
    row->addStretch(1);
    column->addWidget(buttons_);
    connect(request_, &QAbstractButton::clicked, this, [this] { context_.model.requestInputAccess(); });
    connect(coverage_, &QAbstractButton::clicked, this, [this] {
        // The coverage flag is set before the section changes, so code reacting to the change of
        // section already finds it set.
        context_.state.setShowCoverage(true);
        context_.state.setSection(SettingsSection::captures, false);
    });

    auto* info = new QHBoxLayout;
    info->setSpacing(6);
    auto* mark = new TextLabel(QString(), Theme::caption(), Theme::textSecondary(), this);
    // The mark has no text, only its lead symbol, hence a gap of 0 after it.
    mark->setLead({QStringLiteral("info.circle"), 11, QFont::Normal, Theme::textSecondary(), 0});
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    info->addWidget(mark, 0, Qt::AlignTop);
    info->addWidget(new WrappingText(
                        PlatformWords::reportsSource(), Theme::caption(), Theme::textSecondary(), this),
                    1);
    column->addLayout(info);

    connect(&context.model, &AppModel::inputAccessGrantedChanged, this, &PermissionsTab::refresh);
    connect(&context.model, &AppModel::captureRootChanged, this, &PermissionsTab::refresh);
    // The signals report later changes only, so the first state has to be read here, once all the
    // widgets that refresh() uses exist.
    refresh();
}

void PermissionsTab::refresh() {
    const bool granted = context_.model.inputAccessGranted();
    // No grant is passed on as none, not as false: the row is told that access is unconfirmed, not
    // that it was refused.
    input_->setAllowed(granted ? std::optional<bool>(true) : std::nullopt);
    request_->setVisible(!granted);
    coverage_->setVisible(context_.model.captureRoot().has_value());
    // isHidden() reads each button's own flag. isVisible() would be false while buttons_ is
    // hidden, so the row, once hidden, could not come back.
    buttons_->setVisible(!request_->isHidden() || !coverage_->isHidden());
}

} // namespace kv
