#pragma once
// One muted application in the muted-apps card: its icon and name, and a mark that turns into a
// speaker while hovered; a click anywhere on the capsule unmutes it. The name is looked up again on
// every redraw and shown as plain text, also in the tooltip.
#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace kv {

struct MutedAppChipLook {
    QString symbol;
    QColor symbolColor;
    QColor fill;
    QColor border;
    bool operator==(const MutedAppChipLook&) const = default;

    static MutedAppChipLook of(bool hovered);
};

class MutedAppChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kIcon = 18;

    MutedAppChip(QString bundleID, std::function<void()> unmute, QWidget* parent = nullptr);

    const QString& bundleID() const { return bundleID_; }
    bool hovered() const { return hovered_; }
    // The app's display name now.
    QString name() const;
    // "Unmute " + the name: the accessibility label, and the tooltip's text.
    QString unmuteText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshTexts();

    QString bundleID_;
    std::function<void()> unmute_;
    bool hovered_ = false;
};

} // namespace kv
