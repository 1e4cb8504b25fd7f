#pragma once
// One alert card: who used what (or which capture was saved), when, and whether for the first time,
// with a close button, a way to the History window and, for an application, a row of actions to
// mute its alerts or ask it to quit. A card lives as long as its alert keeps its identity in the
// queue: a merge hands it the merged alert and keeps its open actions and its quit answer.
#include "core/SensorAlert.h"
#include "shell/OverlaySurface.h"

#include <QWidget>

#include <optional>

namespace kv {

class AlertQueue;
class AppModel;
class EventStore;
class OverlayButton;
class OverlayCloseButton;

class AlertCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 314;
    static constexpr qreal kPadding = 12;
    static constexpr qreal kRowSpacing = 10;
    static constexpr qreal kTile = 40;
    static constexpr qreal kTileRadius = 12;
    static constexpr qreal kIconSize = 32;
    static constexpr qreal kRadius = 17;
    static inline const QString kQuitRequested = QStringLiteral("Quit requested.");
    static inline const QString kSystemServices = QStringLiteral("System Services");

    AlertCard(AlertQueue& queue, AppModel& model, EventStore& store, SensorAlert alert, QWidget* parent = nullptr);

    const SensorAlert& alert() const { return alert_; }
    // The merged alert of the same identity: new texts, same view state.
    void setAlert(const SensorAlert& alert);

    // The sensor colour of the first sensor; for captures purple (recordings) or mint.
    static QColor accent(const SensorAlert& alert);
    QColor accent() const { return accent(alert_); }
    OverlaySurface surface() const { return {accent(), kRadius}; }

    bool showActions() const { return showActions_; }
    void setShowActions(bool show);
    const std::optional<QString>& result() const { return result_; }

    // Tells the queue whether the pointer rests on the card, when that changed.
    void setPointerInside(bool inside);
    bool pointerInside() const { return pointerInside_; }

    OverlayCloseButton* closeButton() const { return close_; }
    OverlayButton* actionsToggle() const { return toggle_; }   // none without a bundle identifier
    OverlayButton* historyButton() const { return history_; }
    OverlayButton* muteButton() const { return mute_; }        // none without a bundle identifier
    OverlayButton* quitButton() const { return quit_; }        // none for the system's own services

    // Layout boxes, card coordinates.
    QRectF titleRect() const { return titleRect_; }
    QRectF detailRect() const { return detailRect_; }

signals:
    // The card took a new height (actions shown or hidden, an answer shown, a merge's texts).
    void heightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relayout();
    void changed();
    void muteApp();
    void askToQuit();
    void openHistory();

    AlertQueue& queue_;
    AppModel& model_;
    EventStore& store_;
    SensorAlert alert_;
    std::optional<QString> result_;
    bool showActions_ = false;
    bool pointerInside_ = false;

    OverlayCloseButton* close_ = nullptr;
    OverlayButton* toggle_ = nullptr;
    OverlayButton* history_ = nullptr;
    OverlayButton* mute_ = nullptr;
    OverlayButton* quit_ = nullptr;

    QRectF tileRect_, titleRect_, detailRect_, dividerRect_, timeRect_, firstRect_, resultRect_;
};

} // namespace kv
