/*
 * Keeps one row of widgets in step with the updater. refresh() turns the updater's state into an
 * UpdateBanner and compares its kind with the one on show: another kind makes rebuild() replace
 * the widgets, the same kind gets new text and progress. The buttons pass their presses to the
 * updater and leave the row alone, so it changes at the next refresh(). The pointers to the pieces
 * hold until the next rebuild().
 */
#include "shell/UpdateBannerView.h"

#include "kit/BusyIndicator.h"
#include "kit/ColorMath.h"
#include "kit/DockButtons.h"
#include "kit/TextLabel.h"
#include "kit/Theme.h"
#include "shell/BannerParts.h"
#include "shell/CardFrame.h"
#include "shell/NotchPrimaryPillStyle.h"
#include "shell/WidgetDisposal.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace kv {
namespace {

QFont symbolFont() { return Theme::systemFont(14, QFont::DemiBold); }

} // namespace

UpdateBannerView::UpdateBannerView(UpdateManager& updates, QWidget* parent)
    : QWidget(parent), updates_(updates), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(11, 8, 11, 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Agrees with the default banner, of kind none, until the first refresh().
    hide();
}

void UpdateBannerView::refresh() {
    const UpdateBanner next = UpdateBanner::of(updates_.state(), updates_.shouldShowBanner());
    // Compared before banner_ is overwritten. Keeping the widgets while the kind stays the same
    // lets a press on "Cancel" survive the progress updates that arrive during it.
    const bool sameKind = next.kind == banner_.kind;
    banner_ = next;
    if (!sameKind) rebuild();
    if (text_) text_->setText(banner_.text());
    // The bar gets the raw fraction, not the rounded percentage, so it can move while the text
    // stands still: 0.423 and 0.424 both read 42%.
    if (bar_) {
        if (const auto* d = std::get_if<UpdateManager::Downloading>(&updates_.state())) bar_->setProgress(d->progress);
    }
    setVisible(banner_.kind != UpdateBanner::Kind::none);
}

void UpdateBannerView::rebuild() {
    clearLayout(row_); // the press that led here may still be on the stack
    // The discarded widgets live on until the event loop deletes them, so the pointers are cleared
    // here. A piece the new kind lacks stays null, which refresh() checks for.
    text_ = nullptr;
    bar_ = nullptr;
    updateButton_ = dismissButton_ = cancelButton_ = nullptr;

    using K = UpdateBanner::Kind;
    switch (banner_.kind) {
    case K::available: {
        row_->setSpacing(10);
        auto* icon = new TextLabel(QString(), symbolFont(), Theme::vellin(), TextLabel::Squeeze::ToLead);
        icon->setSymbol(QStringLiteral("arrow.down.circle.fill"));
        icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row_->addWidget(icon);
        text_ = new TextLabel(QString(), Theme::labelStrong(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
        row_->addWidget(text_, 1);
        auto* update = new NotchPrimaryPillButton(QStringLiteral("Update"));
        // The updater ignores the request while it is busy, so a second press does nothing.
        connect(update, &QAbstractButton::clicked, this, [this] { updates_.installAvailableUpdate(); });
        row_->addWidget(update);
        auto* dismiss = new BannerDismissButton;
        connect(dismiss, &QAbstractButton::clicked, this, [this] { this->dismiss(); });
        row_->addWidget(dismiss);
        updateButton_ = update;
        dismissButton_ = dismiss;
        break;
    }
    case K::downloading: {
        row_->setSpacing(10);
        bar_ = new DownloadProgressBar;
        row_->addWidget(bar_, 1);
        text_ = new TextLabel(QString(), Theme::monospaced(Theme::caption()), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
        // The label keeps its own width, which leaves the stretch to the bar.
        text_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row_->addWidget(text_);
        row_->addStretch(0);
        auto* cancel = new PanelActionButton(ZfButtonLabel{QStringLiteral("Cancel"), std::nullopt, std::nullopt});
        connect(cancel, &QAbstractButton::clicked, this, [this] { updates_.cancelDownload(); });
        row_->addWidget(cancel);
        cancelButton_ = cancel;
        break;
    }
    case K::installing: {
        row_->setSpacing(8);
        row_->addWidget(new BusyIndicator);
        text_ = new TextLabel(QString(), Theme::caption(), Theme::textPrimary(), TextLabel::Squeeze::ToLead);
        row_->addWidget(text_, 1);
        break;
    }
    case K::none: break;
    }
}

void UpdateBannerView::dismiss() {
    // A state without a release records nothing.
    if (auto version = UpdateBanner::versionToDismiss(updates_.state())) updates_.setDismissedVersion(*version);
}

void UpdateBannerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r(rect());
    // The offer alone gets the tinted card with a visible border.
    if (banner_.kind == UpdateBanner::Kind::available)
        paintCard(p, r, kCornerRadius, withAlpha(Theme::vellin(), 0.1), withAlpha(Theme::vellin(), 0.3));
    else
        paintCard(p, r, kCornerRadius, withAlpha(Qt::white, 0.06), Qt::transparent);
}

} // namespace kv
