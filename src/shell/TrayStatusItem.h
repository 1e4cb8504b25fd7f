#pragma once
// The status item on a Linux desktop: a system tray icon. Left clicks (and double clicks) and right
// clicks reach `onClick`; a tray has no highlight. Images are inked for the tray they sit on
// (TrayInk) with the ink kept from the palette's last reading: the icon is inked anew when the tray's
// colours change (the palette tells) and when the desktop's appearance changes (the palette is asked
// to read again then), never when the image changes. Without a tray the item has no button; it
// looks again every few seconds and reports a tray that appears.
#include "platform/Scheduler.h"
#include "platform/TrayColors.h"
#include "shell/StatusItemHost.h"
#include "shell/TrayInk.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

namespace kv {

class TrayStatusItem final : public QObject, public StatusItemHost {
    Q_OBJECT
public:
    // Without a palette, the tray's colours are read from the X11 tray (XcbTrayPalette).
    explicit TrayStatusItem(Scheduler& scheduler = Scheduler::main(), std::unique_ptr<TrayPalette> palette = nullptr,
                            QObject* parent = nullptr);
    ~TrayStatusItem() override;

    bool hasButton() const override { return hasButton_; }
    bool isVisible() const override { return visible_; }
    void setVisible(bool visible) override;
    // A tray's slot is square: it shows the square forms, one per size, and picks the one it needs.
    void setImage(const StatusImage& image) override;
    void setToolTip(const QString& text) override;
    void setHighlighted(bool) override {}
    // Whether the tray is dark, as far as it is known (TrayInk).
    bool isDark() const override { return ink_.dark; }
    // How the icon is inked for the tray now.
    const TrayInk& ink() const { return ink_; }
    std::optional<QRect> geometry() const override;

    // The images a tray gets for `image` inked with `ink`: every square size, a template tinted with
    // the plain ink, each outlined where the ink has an edge.
    static std::vector<QImage> squares(const StatusImage& image, const TrayInk& ink);
    static QIcon icon(const StatusImage& image, const TrayInk& ink);

    static constexpr Micros kTrayPoll = std::chrono::seconds(2);

private:
    void applyIcon();
    void updateInk();
    void applyVisibility();
    void lookForTray();

    Scheduler& scheduler_;
    std::unique_ptr<TrayPalette> palette_;
    QSystemTrayIcon tray_;
    ScopedTimer poll_;
    bool hasButton_ = false;
    bool visible_ = true;
    StatusImage image_;
    TrayInk ink_;
};

} // namespace kv
