#pragma once
// The "Reset alert preferences?" confirmation, a sheet over the whole settings panel and modal to it:
// the panel below takes no clicks while it is up, and its glass is dimmed. Escape cancels (the panel
// leaves Escape to the sheet while it has the focus); neither button is the default, so Return does
// not reset.
#include <QPainterPath>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace kv {

class ResetSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Reset alert preferences?");
    static inline const QString kMessage =
        QStringLiteral("Muted apps will alert again when enabled. Existing history stays in place.");

    explicit ResetSheet(QWidget* parent = nullptr);

    // Called by the buttons (and Escape for cancel); each dismisses the sheet first.
    std::function<void()> onReset;
    std::function<void()> onCancel;

    QAbstractButton* resetButton() const { return reset_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    // Where the card lies in the sheet.
    QRectF cardRect() const;
    // The part of the sheet drawn dimmed (the glass's silhouette); the whole sheet when empty.
    const QPainterPath& dimmedArea() const { return dimmed_; }
    void setDimmedArea(const QPainterPath& area);

protected:
    bool event(QEvent* event) override;
    // Tab and Backtab go round the sheet's two buttons only, Cancel first: the panel below is inert
    // while the sheet shows.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeCard();

    QWidget* card_;
    QPainterPath dimmed_;
    QAbstractButton* reset_;
    QAbstractButton* cancel_;
};

} // namespace kv
