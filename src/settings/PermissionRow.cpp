/*
 * Lays out one permission row and keeps its badge in step with what is known of the grant. The
 * constructor builds every child, wires the button to the pane it was given, and ends by passing
 * the initial state through setAllowed(), the same path later updates take. After that only the
 * badge's visibility changes, and showsBadge() reads it back from the widget itself, so no
 * separate flag has to be kept in step.
 */
#include "settings/PermissionRow.h"

#include "kit/ColorMath.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"
#include "platform/PlatformWords.h"
#include "settings/CapsuleLabel.h"
#include "settings/SettingsPillButton.h"
#include "settings/SettingsSurface.h"
#include "settings/WrappingText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {

namespace {

// The permission's symbol on a faint vellin tile; hidden from accessibility.
class PermissionTile : public QWidget {
public:
    // The fixed size keeps the row's layout from stretching the tile when the detail wraps to
    // several lines.
    PermissionTile(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintSurface(painter, rect(), 8, withAlpha(Theme::vellin(), 0.12), Qt::NoBrush);
        Symbol::paint(painter, symbol_, rect(), 12, Theme::vellin(), QFont::DemiBold);
    }

private:
    QString symbol_;
};

} // namespace

PermissionRow::PermissionRow(const QString& title, const QString& symbol, const QString& detail,
                             std::optional<bool> isAllowed, SystemSettingsPane pane, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new PermissionTile(symbol, this), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(new TextLabel(title, Theme::labelStrong(), Theme::textPrimary(), this));
    auto* badge = new CapsuleLabel(QStringLiteral("Allowed"), Theme::microStrong(), Theme::vellin(),
                                   withAlpha(Theme::vellin(), 0.14), 6, 2, this);
    badge->setLead({QStringLiteral("checkmark.circle.fill"), 10, QFont::Normal, Theme::vellin(), 4});
    badge_ = badge;
    heading->addWidget(badge_);
    heading->addStretch(1);
    texts->addLayout(heading);
    texts->addWidget(new WrappingText(detail, Theme::caption(), Theme::textSecondary(), this));
    // The stretch of 1 gives the texts all the spare width, so the detail wraps before the tile or
    // the button is squeezed.
    row->addLayout(texts, 1);

    open_ = new SettingsPillButton(ZfButtonLabel{QStringLiteral("Open"), std::nullopt, QStringLiteral("arrow.up.right")},
                                   SettingsPillButtonStyle{}, this);
    const QString help = QStringLiteral("Open ") + title + QStringLiteral(" in ") + PlatformWords::settingsPlace();
    open_->setToolTip(help);
    open_->setAccessibleName(help);
    // The pane is captured by value: the constructor's parameter is gone by the time of a click.
    connect(open_, &QAbstractButton::clicked, this, [pane] { pane.open(); });
    row->addWidget(open_, 0, Qt::AlignVCenter);
    open_->setVisible(SystemSettingsPane::canOpen()); // nothing on this desktop would open it
    // Comes after badge_ is assigned, because setAllowed() dereferences it.
    setAllowed(isAllowed);
}

void PermissionRow::setAllowed(std::optional<bool> isAllowed) { badge_->setVisible(isAllowed.value_or(false)); }

// Asks isHidden() rather than isVisible(), which would also be false while the row or one of its
// parents is not on screen.
bool PermissionRow::showsBadge() const { return !badge_->isHidden(); }

} // namespace kv
