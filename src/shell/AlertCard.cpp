/*
 * Draws one alert as a fixed-width card and turns its buttons into calls on the queue, the store
 * and the model. relayout() works out the text rects, the button positions and the height;
 * paintEvent() then draws into the stored rects, so a change to alert_, showActions_ or result_
 * must pass through relayout() before the next paint. A new size goes out as heightChanged, while
 * changes the card makes itself, such as opening its actions, also run the queue's onChange.
 */
#include "shell/AlertCard.h"

#include "core/AppModel.h"
#include "core/EventStore.h"
#include "core/Fmt.h"
#include "kit/ColorMath.h"
#include "kit/Badges.h"
#include "kit/ContinuousRoundedRect.h"
#include "kit/SensorStyle.h"
#include "kit/Symbol.h"
#include "kit/Theme.h"
#include "shell/AlertQueue.h"
#include "shell/OverlayButton.h"
#include "shell/OverlayCloseButton.h"
#include "shell/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {
namespace {

constexpr qreal kHeaderSpacing = 10;
constexpr qreal kTextSpacing = 4;
constexpr qreal kMetaSpacing = 8;
constexpr qreal kActionSpacing = 8;
constexpr qreal kSymbolSize = 18;


// Shared by relayout(), which measures, and paintEvent(), which draws: with different fonts in the
// two, the stored rects would no longer fit the text.
QFont titleFont() { return Theme::systemFont(14, QFont::DemiBold); }
QFont detailFont() { return Theme::systemFont(12); }
QFont timeFont() { return Theme::monospaced(Theme::systemFont(11)); }
QFont firstFont() { return Theme::systemFont(10, QFont::Medium); }

const QString kFirstObserved = QStringLiteral("First observed");

OverlayButtonLook historyLook() {
    OverlayButtonLook look;
    look.font = Theme::systemFont(11, QFont::DemiBold);
    look.symbol = QStringLiteral("arrow.up.right");
    return look;
}

OverlayButtonLook toggleLook() {
    OverlayButtonLook look;
    look.font = Theme::systemFont(13, QFont::Bold);
    look.width = 28;
    look.fill = 0.08;
    look.checkedFill = 0.18;
    look.symbol = QStringLiteral("ellipsis");
    look.symbolSize = 13;
    look.symbolWeight = QFont::Bold;
    return look;
}

// The small control size: a compact bordered capsule.
OverlayButtonLook actionLook() {
    OverlayButtonLook look;
    look.font = Theme::systemFont(11, QFont::Medium);
    look.height = 22;
    look.padding = 9;
    look.fill = 0.12;
    look.borderOpacity = 0.14;
    return look;
}

} // namespace

AlertCard::AlertCard(AlertQueue& queue, AppModel& model, EventStore& store, SensorAlert alert, QWidget* parent)
    : QWidget(parent), queue_(queue), model_(model), store_(store), alert_(std::move(alert)) {
    setAttribute(Qt::WA_Hover);
    close_ = new OverlayCloseButton(QString(), [this] { queue_.dismiss(alert_.id); }, this);
    history_ = new OverlayButton(QStringLiteral("History"), historyLook(), this);
    connect(history_, &QAbstractButton::clicked, this, [this] { openHistory(); });
    // The button set is chosen once, here. That holds across merges because AlertQueue::push()
    // merges only alerts with an equal bundleID, so setAlert() never has to add or drop a button
    // for one.
    if (alert_.bundleID) {
        toggle_ = new OverlayButton(QString(), toggleLook(), this);
        toggle_->setCheckable(true);
        // setChecked() does not emit clicked, so setShowActions() can bring the check state in
        // line without being called again from here.
        connect(toggle_, &QAbstractButton::clicked, this, [this] { setShowActions(!showActions_); });
        mute_ = new OverlayButton(QStringLiteral("Mute app alerts"), actionLook(), this);
        connect(mute_, &QAbstractButton::clicked, this, [this] { muteApp(); });
        if (*alert_.bundleID != kSystemServices) {
            quit_ = new OverlayButton(QStringLiteral("Ask app to quit"), actionLook(), this);
            connect(quit_, &QAbstractButton::clicked, this, [this] { askToQuit(); });
        }
    }
    // Assigns alert_ to itself; what counts is the rest of the call, which sets the labels and the
    // first layout. It has to come after the buttons exist, since both use them.
    setAlert(alert_);
}

QColor AlertCard::accent(const SensorAlert& alert) {
    // No sensors means a capture. A merge lists sensors in kAllSensors order, so a card can change
    // colour when a sensor earlier in that order joins it.
    if (alert.sensors.empty())
        return alert.captureKind == CaptureFile::Kind::recording ? Theme::systemPurple() : Theme::systemMint();
    return sensorStyle(alert.sensors.front()).color;
}

// Does not call changed(): on a push the queue runs onChange itself, after its items are set.
void AlertCard::setAlert(const SensorAlert& alert) {
    alert_ = alert;
    close_->setLabel(QStringLiteral("Dismiss ") + alert_.title() + QStringLiteral(" notification"));
    if (toggle_) {
        toggle_->setToolTip(plainToolTip(QStringLiteral("Actions for ") + alert_.title()));
        toggle_->setChecked(showActions_);
        toggle_->setAccessibleName(showActions_ ? QStringLiteral("Hide app actions") : QStringLiteral("Show app actions"));
    }
    relayout();
    // relayout() leaves the size alone when the height stays the same, so new texts of equal
    // height need this repaint.
    update();
}

void AlertCard::setShowActions(bool show) {
    if (!toggle_ || show == showActions_) return;
    showActions_ = show;
    toggle_->setChecked(show);
    toggle_->setAccessibleName(show ? QStringLiteral("Hide app actions") : QStringLiteral("Show app actions"));
    relayout();
    changed();
}

void AlertCard::setPointerInside(bool inside) {
    // Both the enter and leave events and AlertStackView::recheckPointer() report here. Passing on
    // a repeated "outside" would make the queue restart its 5 second countdown each time, and the
    // card would stay too long.
    if (inside == pointerInside_) return;
    pointerInside_ = inside;
    queue_.hover(alert_.id, inside);
}

void AlertCard::changed() {
    // Called through a copy, so the function stays alive for the whole call even if onChange is
    // replaced meanwhile.
    if (const auto fn = queue_.onChange) fn();
}

void AlertCard::muteApp() {
    if (!alert_.bundleID) return;
    // Copied out of alert_, since dismissAll() takes the string by reference and drops the card
    // that holds it.
    const QString bundleID = *alert_.bundleID;
    store_.mute(bundleID);
    queue_.dismissAll(bundleID); // removes this card too
}

void AlertCard::askToQuit() {
    // One request per card: once result_ holds an answer, later calls return here, and a merge
    // does not clear it.
    if (!alert_.bundleID || result_) return;
    // A text from the model is shown as it is; an empty optional becomes kQuitRequested.
    result_ = model_.requestQuitApp(*alert_.bundleID).value_or(kQuitRequested);
    quit_->setEnabled(false);
    relayout();
    update();
    changed();
}

void AlertCard::openHistory() {
    // Taken before the dismissal, so that nothing after it reads a member of a card that may be
    // gone.
    AppModel& model = model_;
    queue_.dismiss(alert_.id); // removes this card
    if (const auto fn = model.openHistory) fn();
}

void AlertCard::relayout() {
    // With a width of 314 and a padding of 12, left is 12, right is 302 and the content is 290
    // wide. From here y runs down the card, and each row adds its own height and the gap around
    // it.
    const qreal left = kPadding, right = kWidth - kPadding, contentWidth = right - left;
    qreal y = kPadding;

    // Header: tile, texts, close.
    tileRect_ = QRectF(left, y, kTile, kTile);
    close_->move(int(right - OverlayCloseButton::kSide), int(y));
    const qreal textLeft = left + kTile + kHeaderSpacing;
    const qreal textWidth = right - OverlayCloseButton::kSide - kHeaderSpacing - textLeft;
    const qreal titleHeight = WrappedText{alert_.title(), titleFont()}.height(textWidth);
    const qreal detailHeight = WrappedText{alert_.detail(), detailFont()}.height(textWidth);
    titleRect_ = QRectF(textLeft, y, textWidth, titleHeight);
    detailRect_ = QRectF(textLeft, y + titleHeight + kTextSpacing, textWidth, detailHeight);
    // The tallest of tile, texts and close button sets the row. When the tile is tallest, y goes
    // 12 + 40 + 10 = 62 for the divider, and the meta row starts at 62 + 1 + 10 = 73. Longer
    // titles or details push down everything below.
    y += std::max({kTile, titleHeight + kTextSpacing + detailHeight, OverlayCloseButton::kSide}) + kRowSpacing;

    dividerRect_ = QRectF(left, y, contentWidth, 1);
    y += 1 + kRowSpacing;

    // Meta row: time, first use, then the toggle and History at the trailing edge.
    const qreal metaHeight = history_->height();
    const QString time = Fmt::timeFormatter().format(alert_.date);
    // Rounded up, so the rect is not narrower than the text by a fraction of a pixel.
    const qreal timeWidth = std::ceil(QFontMetricsF(timeFont()).horizontalAdvance(time));
    timeRect_ = QRectF(left, y, timeWidth, metaHeight);
    firstRect_ = alert_.firstTime ? QRectF(timeRect_.right() + kMetaSpacing, y,
                                           std::ceil(QFontMetricsF(firstFont()).horizontalAdvance(kFirstObserved)), metaHeight)
                                  : QRectF();
    // Placed from the right edge inwards: History first, then the toggle to its left, centred on
    // History's height.
    qreal x = right - history_->width();
    history_->move(int(x), int(y));
    if (toggle_) {
        x -= kMetaSpacing + toggle_->width();
        toggle_->move(int(x), int(y + (metaHeight - toggle_->height()) / 2));
    }
    y += metaHeight;

    // Actions.
    const bool actions = showActions_ && mute_;
    if (mute_) mute_->setVisible(actions);
    if (quit_) quit_->setVisible(actions);
    if (actions) {
        y += kRowSpacing;
        mute_->move(int(left), int(y));
        if (quit_) quit_->move(int(left + mute_->width() + kActionSpacing), int(y));
        y += mute_->height();
    }

    // The quit answer.
    resultRect_ = QRectF();
    if (result_) {
        y += kRowSpacing;
        const qreal h = WrappedText{*result_, Theme::caption()}.height(contentWidth);
        resultRect_ = QRectF(left, y, contentWidth, h);
        y += h;
    }
    y += kPadding;
    const int h = int(std::ceil(y));
    // The width test matters on the first pass: the minimum width is not yet kWidth then, so the
    // size gets fixed even if the widget's initial height happens to equal h. Later passes emit
    // heightChanged only for a real change of height, which spares the stack a needless relayout.
    if (h == height() && minimumWidth() == kWidth) return;
    setFixedSize(kWidth, h);
    emit heightChanged();
}

void AlertCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const OverlaySurface s = surface();
    s.paintBackground(p, rect());
    const QColor accentColor = accent();

    // Icon tile.
    p.fillPath(continuousRoundedRect(tileRect_, kTileRadius), withAlpha(accentColor, 0.12));
    if (alert_.appName) {
        // Centres the 32 pixel icon in the 40 pixel tile, 4 pixels in on each side: the tile spans
        // 12 to 52, the icon 16 to 48.
        const QRectF square(tileRect_.center() - QPointF(kIconSize / 2, kIconSize / 2), QSizeF(kIconSize, kIconSize));
        AppIconView::paint(p, square, AppIconView::iconFor(alert_.bundleID), *alert_.appName);
    } else {
        // Without an appName the tile shows a symbol for the capture kind, and any kind other than
        // a recording gets the viewfinder.
        const QString symbol = alert_.captureKind == CaptureFile::Kind::recording ? QStringLiteral("film.stack")
                                                                                    : QStringLiteral("viewfinder.rectangular");
        Symbol::paint(p, symbol, tileRect_, kSymbolSize, accentColor, QFont::Medium);
    }

    WrappedText{alert_.title(), titleFont()}.paint(p, titleRect_, Qt::white);
    WrappedText{alert_.detail(), detailFont()}.paint(p, detailRect_, withAlpha(Qt::white, 0.78));
    p.fillRect(dividerRect_, Theme::divider());

    p.setFont(timeFont());
    p.setPen(withAlpha(Qt::white, 0.72));
    p.drawText(timeRect_, Qt::AlignLeft | Qt::AlignVCenter, Fmt::timeFormatter().format(alert_.date));
    if (alert_.firstTime) {
        p.setFont(firstFont());
        p.setPen(withAlpha(Qt::white, 0.8));
        p.drawText(firstRect_, Qt::AlignLeft | Qt::AlignVCenter, kFirstObserved);
    }
    if (result_) WrappedText{*result_, Theme::caption()}.paint(p, resultRect_, Qt::white);
    // Drawn last, so the border lies over the background and whatever reaches the edge.
    s.paintBorder(p, rect());
}

void AlertCard::enterEvent(QEnterEvent* event) {
    setPointerInside(true);
    QWidget::enterEvent(event);
}

void AlertCard::leaveEvent(QEvent* event) {
    setPointerInside(false);
    QWidget::leaveEvent(event);
}

} // namespace kv
