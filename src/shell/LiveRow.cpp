#include "shell/LiveRow.h"

#include "core/AppInfo.h"
#include "core/Fmt.h"
#include "kit/Badges.h"
#include "kit/DockButtons.h"
#include "kit/TextLabel.h"
#include "kit/TextLine.h"
#include "kit/Theme.h"
#include "records/PlainToolTip.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace kv {

// The icon, the name and, below it, the chips or the answer: painted, eliding to its width.
class LiveRowInfo : public QWidget {
public:
    explicit LiveRowInfo(const LiveRow& row) : row_(row) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

    TextLine nameLine() const { return {row_.app().name, Theme::labelStrong(), Theme::textPrimary()}; }
    TextLine resultLine() const { return {row_.result().value_or(QString()), Theme::caption(), Theme::textSecondary()}; }
    qreal secondLineHeight() const {
        return row_.result() ? resultLine().height() : SensorChip::kHeight;
    }

    QSize sizeHint() const override {
        qreal chips = 0;
        for (Sensor s : row_.app().sensors) chips += SensorChip::sizeFor(s).width() + LiveRow::kChipSpacing;
        const qreal second = row_.result() ? resultLine().width() : chips;
        const qreal h = std::max(LiveRow::kIcon, nameLine().height() + LiveRow::kLineSpacing + secondLineHeight());
        return {int(std::ceil(LiveRow::kIcon + LiveRow::kSpacing + std::max(nameLine().width(), second))), int(std::ceil(h))};
    }
    QSize minimumSizeHint() const override { return {int(LiveRow::kIcon + LiveRow::kSpacing), sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal h = height();
        AppIconView::paint(p, QRectF(0, (h - LiveRow::kIcon) / 2, LiveRow::kIcon, LiveRow::kIcon),
                           AppIconView::iconFor(row_.app().bundleID), row_.app().name);
        const qreal left = LiveRow::kIcon + LiveRow::kSpacing;
        const qreal room = std::max(0.0, width() - left);
        const TextLine name = nameLine();
        const qreal top = (h - (name.height() + LiveRow::kLineSpacing + secondLineHeight())) / 2;
        name.paint(p, QRectF(left, top, room, name.height()));
        const qreal second = top + name.height() + LiveRow::kLineSpacing;
        if (row_.result()) {
            const TextLine r = resultLine();
            r.paint(p, QRectF(left, second, room, r.height()));
            return;
        }
        p.save();
        p.setClipRect(QRectF(left, 0, room, h));
        qreal x = left;
        for (Sensor s : row_.app().sensors) {
            SensorChip::paint(p, QPointF(x, second), s);
            x += SensorChip::sizeFor(s).width() + LiveRow::kChipSpacing;
        }
        p.restore();
    }

private:
    const LiveRow& row_;
};

LiveRow::LiveRow(AppModel& model, AppModel::AppUse app, Date now, QWidget* parent)
    : QWidget(parent), model_(model), app_(std::move(app)), now_(now), info_(new LiveRowInfo(*this)),
      clock_(new TextLabel(QString(), Theme::monospaced(Theme::caption()), Theme::textSecondary(), TextLabel::Squeeze::ToLead)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    row->setSpacing(kSpacing);
    row->addWidget(info_, 1);
    clock_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(clock_);
    if (app_.bundleID != AppInfo::kSystemServices) {
        auto* quit = new PanelActionButton(ZfButtonLabel{QStringLiteral("Ask to Quit"), std::nullopt, std::nullopt});
        connect(quit, &QAbstractButton::clicked, this, [this] { askToQuit(); });
        row->addWidget(quit);
        quit_ = quit;
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setApp(app_);
    setNow(now_);
}

QString LiveRow::elapsed(Date start, Date now) { return Fmt::clock(secondsBetween(start, now)); }

QString LiveRow::clockText() const { return clock_->text(); }

void LiveRow::setApp(AppModel::AppUse app) {
    app_ = std::move(app);
    setAccessibleName(app_.name);
    info_->updateGeometry();
    info_->update();
    setNow(now_);
}

void LiveRow::setNow(Date now) {
    now_ = now;
    clock_->setText(elapsed(app_.start, now_));
}

void LiveRow::askToQuit() {
    if (result_) return;
    result_ = model_.requestQuitApp(app_.bundleID).value_or(kQuitRequested);
    if (quit_) quit_->setEnabled(false);
    info_->setToolTip(plainToolTip(*result_));
    info_->updateGeometry();
    info_->update();
}

} // namespace kv
