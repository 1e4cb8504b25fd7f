#pragma once
// One app using sensors now: its icon and name, the sensors' chips (or the answer to a quit request),
// how long it has been in use, and "Ask to Quit" (never for "System Services"). The row remembers the
// answer to its own quit request for as long as it lives.
#include "core/AppModel.h"

#include <QWidget>

#include <optional>

class QAbstractButton;

namespace kv {

class TextLabel;

class LiveRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kIcon = 22;
    static constexpr int kSpacing = 8;
    static constexpr qreal kLineSpacing = 3;
    static constexpr qreal kChipSpacing = 4;
    static constexpr int kHorizontalPadding = 9;
    static constexpr int kVerticalPadding = 6;
    static inline const QString kQuitRequested = QStringLiteral("Quit requested");

    LiveRow(AppModel& model, AppModel::AppUse app, Date now, QWidget* parent = nullptr);

    const AppModel::AppUse& app() const { return app_; }
    void setApp(AppModel::AppUse app);
    void setNow(Date now);
    const std::optional<QString>& result() const { return result_; }
    QString clockText() const;
    // Null for "System Services".
    QAbstractButton* quitButton() const { return quit_; }

    // The running clock for an app in use since `start`.
    static QString elapsed(Date start, Date now);

private:
    void askToQuit();

    AppModel& model_;
    AppModel::AppUse app_;
    Date now_;
    std::optional<QString> result_;
    class LiveRowInfo* info_;
    TextLabel* clock_;
    QAbstractButton* quit_ = nullptr;
};

} // namespace kv
