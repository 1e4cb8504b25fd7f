#pragma once
// The whole content of the settings panel: the header (brand mark, title, tab capsules), the selected
// section (shown whole when it fits, else scrolling within a height derived from the viewport) and
// the dock footer. It re-reads the input permission each time the panel comes on screen and hosts
// the reset confirmation. Always drawn dark.
#include "settings/SettingsContext.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsViewState.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QScrollArea;
class QVBoxLayout;

namespace kv {

struct PanelEnvironment;
class NotchDockBar;
class ResetSheet;
class SettingsTabBar;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    using Section = SettingsSection;

    static constexpr qreal kMaxWidth = 748;
    static constexpr qreal kHeaderHeight = 44;
    static constexpr qreal kFooterHeight = 74;
    static constexpr int kBodySide = 30; // the section body's inset from the panel's sides

    SettingsView(const PanelEnvironment& environment, Section initialSection = Section::access,
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    // The tallest the section area gets: max(220, min(460, maxHeight − 74 − topInset − 54)).
    static qreal maxBodyHeight(qreal maxHeight, qreal topInset);
    qreal maxBodyHeight() const;
    // min(maxWidth, 748).
    static qreal panelWidth(qreal maxWidth);

    SettingsViewState& state() { return state_; }
    SettingsContext& context() { return context_; }

    // The selected section's body and the area around it.
    QWidget* sectionBody() const;
    QScrollArea* sectionArea() const { return area_; }
    // Whether the body is taller than the area allows, so it scrolls.
    bool isScrolling() const;
    SettingsTabBar* tabBar() const { return tabs_; }
    NotchDockBar* footer() const { return dock_; }
    ResetSheet* resetSheet() const { return sheet_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    NotchDockBar* buildFooter();
    QWidget* makeBody(Section section);
    void showSection(Section section);
    void fitArea();
    void applyWidth();
    void viewportShown(bool visible);
    void placeSheet();
    qreal bodyHeight() const;

    SettingsViewState state_;
    SettingsContext context_;
    SettingsTabBar* tabs_ = nullptr;
    QScrollArea* area_ = nullptr;
    NotchDockBar* dock_ = nullptr;
    ResetSheet* sheet_ = nullptr;
    QVBoxLayout* dashboard_ = nullptr;
    std::map<Section, QPointer<QWidget>> bodies_;
};

} // namespace kv
