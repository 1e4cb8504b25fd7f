#pragma once
// Doubles of what the shell meets on the desktop: a status item (this machine may have no tray),
// the outside-click and key watch and the login-item service (the displays and the compositor
// come from support/FakeScreens.h).
#include "kit/Theme.h"
#include "shell/PanelDismissWatch.h"
#include "platform/WindowStacking.h"
#include "shell/StatusItemHost.h"
#include "support/FakeScreens.h"

#include <string>
#include <vector>

namespace kv::test {

// Records the stacking asked for, in order: "raise W", "below W O", "keep W,W over O".
class FakeWindowStacking final : public WindowStacking {
public:
    void raise(Window window) override { calls.push_back("raise " + std::to_string(window)); }
    void stackBelow(Window window, Window other) override {
        calls.push_back("below " + std::to_string(window) + " " + std::to_string(other));
    }
    void keepOnTop(std::vector<Window> kept, std::vector<Window> over) override {
        calls.push_back("keep " + list(kept) + " over " + list(over));
    }
    static std::string list(const std::vector<Window>& windows) {
        std::string text;
        for (Window w : windows) text += (text.empty() ? "" : ",") + std::to_string(w);
        return text;
    }
    std::vector<std::string> calls;
};

class FakeStatusItem final : public StatusItemHost {
public:
    bool hasButton() const override { return button; }
    bool isVisible() const override { return visible; }
    void setVisible(bool v) override {
        visible = v;
        ++visibilitySets;
    }
    void setImage(const StatusImage& i) override {
        image = i.image;
        square = i.square;
        isTemplate = i.isTemplate;
        ++images;
    }
    void setToolTip(const QString& text) override {
        tooltip = text;
        ++tooltips;
    }
    void setHighlighted(bool h) override { highlighted = h; }
    // The button follows the desktop, as a tray that tells nothing does, until the tray tells.
    bool isDark() const override { return trayDark.value_or(Theme::appearance() == Appearance::dark); }
    std::optional<QRect> geometry() const override { return place; }

    void click(Click c) { if (onClick) onClick(c); }
    // The tray's colours change to a dark or a light tray.
    void trayTurns(bool dark) {
        trayDark = dark;
        if (onAppearanceChanged) onAppearanceChanged();
    }
    // A tray shows up on a desktop that had none.
    void appear() {
        button = true;
        if (onButtonAppeared) onButtonAppeared();
    }

    bool button = true;
    bool visible = true;
    bool highlighted = false;
    std::optional<bool> trayDark;
    QImage image;
    std::vector<QImage> square;
    bool isTemplate = false;
    QString tooltip;
    int images = 0, tooltips = 0, visibilitySets = 0;
    std::optional<QRect> place;
};

class FakeDismissWatch final : public PanelDismissWatch {
public:
    bool watchOutsideClicks(std::function<void()> onOutside) override {
        ++installs;
        outside = std::move(onOutside);
        return grants;
    }
    void stopOutsideClicks() override { outside = nullptr; }
    bool watchKeys(std::function<bool(int)> f) override {
        keys = std::move(f);
        return grants;
    }
    void stopKeys() override { keys = nullptr; }

    bool watching() const { return bool(outside) || bool(keys); }
    void clickOutside() { if (outside) outside(); }
    // Whether the press was swallowed.
    bool press(int key) { return keys && keys(key); }

    std::function<void()> outside;
    std::function<bool(int)> keys;
    bool grants = true;
    int installs = 0;
};

} // namespace kv::test
