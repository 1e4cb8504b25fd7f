#pragma once
// The status item on a Linux desktop: a system tray icon. Left clicks (and double clicks) and right
// clicks reach `onClick`; a tray has no highlight. Template images are tinted black on a light
// desktop and white on a dark one, and re-tinted when the desktop's appearance changes. Without a
// tray the item has no button; it looks again every few seconds and reports a tray that appears.
#include "platform/Scheduler.h"
#include "shell/StatusItemHost.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

namespace kv {

class TrayStatusItem final : public QObject, public StatusItemHost {
    Q_OBJECT
public:
    explicit TrayStatusItem(Scheduler& scheduler = Scheduler::main(), QObject* parent = nullptr);
    ~TrayStatusItem() override;

    bool hasButton() const override { return hasButton_; }
    bool isVisible() const override { return visible_; }
    void setVisible(bool visible) override;
    // A tray's slot is square: it shows the square forms, one per size, and picks the one it needs.
    void setImage(const StatusImage& image) override;
    void setToolTip(const QString& text) override;
    void setHighlighted(bool) override {}
    bool isDark() const override;
    std::optional<QRect> geometry() const override;

    // A template image in the ink that fits the appearance.
    static QImage tinted(const QImage& shape, bool dark);
    // The icon a tray gets for `image`: every square size, tinted when it is a template.
    static QIcon icon(const StatusImage& image, bool dark);

    static constexpr Micros kTrayPoll = std::chrono::seconds(2);

private:
    void applyIcon();
    void applyVisibility();
    void lookForTray();

    Scheduler& scheduler_;
    QSystemTrayIcon tray_;
    ScopedTimer poll_;
    bool hasButton_ = false;
    bool visible_ = true;
    StatusImage image_;
};

} // namespace kv
