#pragma once
// The settings panel's tab capsules: one button per section on a faint capsule, and one brand pill
// behind the selected tab that moves from the old tab to the new one on a spring (or jumps under
// Reduce Motion, and when the change was not animated).
#include "kit/Spring.h"
#include "settings/SettingsSection.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>

#include <vector>

namespace kv {

class SettingsViewState;

// One tab: its title on one line, 12 beside it, 26 high. Checked while its section is selected.
class SettingsTabButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTabButton(SettingsSection section, QWidget* parent = nullptr);
    SettingsSection section() const { return section_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsSection section_;
};

class SettingsTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kInset = 3;
    static constexpr qreal kSpacing = 2;
    static constexpr qreal kTabHeight = 26;
    static constexpr Spring kSpring{0.28, 0.84};

    explicit SettingsTabBar(SettingsViewState& state, QWidget* parent = nullptr);

    SettingsTabButton* tab(SettingsSection section) const;
    // Where the pill is drawn now, and where it comes to rest.
    QRectF pillRect() const;
    QRectF pillTarget() const;
    bool isMoving() const { return animation_.isRunning(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(SettingsSection section, bool animated);

    SettingsViewState& state_;
    SettingsSection shown_; // the section the pill belongs to
    std::vector<SettingsTabButton*> tabs_;
    SpringAnimation animation_{kSpring};
    QRectF from_;
};

} // namespace kv
