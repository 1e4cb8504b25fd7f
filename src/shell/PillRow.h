#pragma once
// One row of the floating pill: a live use's sensor glyph, app, sensor and running clock on the
// sensor's surface. Clicking the row opens the main panel; its close button hides the pill of this
// use only. The row holds copies of the use's values, refreshed on each reload: a session that ends
// and begins again under the same key keeps its row, with the new session's start and event.
// Holds `PillRow` and `PillLabel`, its clickable part.
#include "core/AppModel.h"
#include "platform/Scheduler.h"
#include "shell/OverlaySurface.h"

#include <QAbstractButton>

namespace kv {

class Clock;
class OverlayCloseButton;

// The clickable part of a row: glyph, texts and clock.
class PillLabel : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kCircle = 26;
    static constexpr qreal kGlyphSize = 14;
    static constexpr qreal kSpacing = 8;

    explicit PillLabel(QWidget* parent = nullptr);

    void setUse(const AppModel::ActiveUse& use);
    void setClockText(const QString& text);
    const QString& clockText() const { return clock_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel::ActiveUse use_;
    QString clock_;
};

class PillRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 238;
    static constexpr int kPadding = 6;
    static constexpr int kSpacing = 6;
    static constexpr qreal kRadius = 20;
    static constexpr Micros kTick = std::chrono::seconds(1);

    // The clock starts ticking now and ticks every second while the row lives.
    PillRow(AppModel& model, const Clock& clock, Scheduler& scheduler, const AppModel::ActiveUse& use,
            QWidget* parent = nullptr);

    const AppModel::ActiveUse& use() const { return use_; }
    void setUse(const AppModel::ActiveUse& use);
    OverlaySurface surface() const;

    PillLabel* label() const { return label_; }
    OverlayCloseButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    AppModel& model_;
    const Clock& clock_;
    AppModel::ActiveUse use_;
    PillLabel* label_ = nullptr;
    OverlayCloseButton* close_ = nullptr;
    ScopedTimer ticker_;
};

} // namespace kv
