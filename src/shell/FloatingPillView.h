#pragma once
// The content of the floating pill: one row per live use the pill shows, earliest start first, at
// most four, and a button for the rest. Rows are kept by the use's key, so a row's clock and hover
// survive reloads. Nothing tells the view when the list changes by itself (a pill's time running
// out): its host reloads it.
#include "core/AppModel.h"
#include "shell/OverlayContent.h"

#include <QHash>

#include <vector>

namespace kv {

class Clock;
class OverlayButton;
class PillRow;
class Scheduler;

class FloatingPillView : public OverlayContent {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 4;
    static constexpr int kSpacing = 5;
    static constexpr int kSide = 12;
    static constexpr int kTop = 6;
    static constexpr int kBottom = 12;

    FloatingPillView(AppModel& model, const Clock& clock, Scheduler& scheduler, QWidget* parent = nullptr);

    // The uses in the order shown: stably sorted by start.
    static QList<AppModel::ActiveUse> ordered(QList<AppModel::ActiveUse> uses);
    // "+N more active" for `hidden` further uses.
    static QString moreTitle(qsizetype hidden);

    // Reads the model's list again.
    void reload();
    // Rows built or moved under a resting pointer learn whether it is on their close buttons.
    void recheckPointer(QPoint global);

    const std::vector<PillRow*>& rows() const { return order_; }
    PillRow* row(const QString& key) const { return byKey_.value(key); }
    OverlayButton* moreButton() const { return more_; } // none while everything fits

    QSize sizeHint() const override;

protected:
    std::vector<Piece> pieces() const override;

private:
    void relayout();

    AppModel& model_;
    const Clock& clock_;
    Scheduler& scheduler_;
    QHash<QString, PillRow*> byKey_;
    std::vector<PillRow*> order_;
    OverlayButton* more_ = nullptr;
};

} // namespace kv
