// Renders the keyboard focus ring on each kind of control that takes the focus, reached by Tab, on
// the panels' dark background, at 1.5 times; and the dropdown's open menu with a row under the pointer.
#include "ScreenCanvas.h"

#include "kit/DockButtons.h"
#include "kit/GlassDropdown.h"
#include "kit/GlassMenu.h"
#include "kit/GlassSegmentedPicker.h"
#include "kit/GlassSlider.h"
#include "kit/GlassToggle.h"
#include "kit/Motion.h"
#include "kit/ZfButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Walks the keyboard focus through seven controls and stacks one picture of the whole row per step
// on a single sheet, then draws the dropdown's menu enlarged on its own. The window must be active
// before the first Tab, as the focus moves only from there. Each step checks which control got the
// focus before the grab, so a ring cannot be pictured on the wrong one.
TEST(FocusScreens, EachControlWithItsRing) {
    setReduceMotion(true);
    bool on = true, off = false;
    double level = 60;
    int segment = 1, choice = 2;
    QWidget host;
    screens::darkBackground(host);
    auto* row = new QHBoxLayout(&host);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);
    // The order counts: it is the layout order, the expected Tab order, and the dropdown is
    // fetched below as index 4.
    const std::vector<QWidget*> controls{
        new ZfToggle("On", Binding<bool>::of(on), Theme::vellin()),
        new ZfToggle("Off", Binding<bool>::of(off), Theme::vellin()),
        new GlassSlider("Frost", Binding<double>::of(level), 0, 100),
        new GlassSegmentedPicker<int>("Sound", Binding<int>::of(segment), {{0, "Glass"}, {1, "Ping"}, {2, "None"}}),
        new GlassDropdown<int>("Duration", Binding<int>::of(choice), {{1, "1 min"}, {2, "5 min"}, {3, "1 hour"}}),
        new ZfButton(ZfButtonLabel{"Reset", std::nullopt, std::nullopt}, ZfButtonStyle{ButtonTone::danger, true}),
        new PanelActionButton(ZfButtonLabel{"History", std::nullopt, std::nullopt}),
    };
    for (QWidget* w : controls) row->addWidget(w);
    host.resize(host.sizeHint().expandedTo(QSize(760, 70)));
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    constexpr int kZoom = 3;
    // One strip per control: with a host 70 high the seven strips make 490, and strip 4 starts at
    // 280, before zooming.
    const QSize logical(host.width(), host.height() * int(controls.size()));
    QImage sheet(logical * kZoom / screens::kScale, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Theme::window());
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The window's activation focuses the first control; Tab goes on from there and comes back to it.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Before any widget has the focus the key goes to the host, since keyClick() needs a
        // target.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &host, Qt::Key_Tab);
        // Step 0 expects the second control, and step 6 wraps round to the first: (6 + 1) % 7 = 0.
        ASSERT_EQ(QApplication::focusWidget(), controls[(i + 1) % controls.size()]);
        QApplication::processEvents();
        const QImage shot = host.grab().toImage();
        p.drawImage(QRect(0, int(i) * host.height() * kZoom / screens::kScale, host.width() * kZoom / screens::kScale,
                          host.height() * kZoom / screens::kScale),
                    shot);
    }
    p.end();
    QDir().mkpath(KV_SCREENS_DIR);
    EXPECT_TRUE(sheet.save(QString::fromLatin1(KV_SCREENS_DIR) + "/kit-focus-rings.png"));

    // The dropdown's menu, the first row under the pointer, at 3x.
    auto* dropdown = static_cast<GlassDropdownBase*>(controls[4]);
    std::unique_ptr<QMenu> menu(dropdown->buildMenu());
    // popup() returns at once, where exec() would block the test until the menu closed.
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    // Highlights the first row without moving a real pointer.
    menu->setActiveAction(menu->actions()[0]);
    QApplication::processEvents();
    const QImage shot = menu->grab().toImage();
    // Dividing by the pixel ratio gives the logical size. A 400 × 200 grab at ratio 2 is 200 ×
    // 100, becomes 600 × 300 at 3x, and 640 × 340 with the 20-pixel margin on each side.
    QImage zoomed(shot.size() / shot.devicePixelRatio() * kZoom + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    zoomed.fill(Theme::window());
    QPainter z(&zoomed);
    z.setRenderHint(QPainter::SmoothPixmapTransform);
    z.drawImage(QRect(QPoint(20, 20), shot.size() / shot.devicePixelRatio() * kZoom), shot);
    z.end();
    EXPECT_TRUE(zoomed.save(QString::fromLatin1(KV_SCREENS_DIR) + "/kit-dropdown-menu.png"));
    menu->close();
    setReduceMotion(false);
}

} // namespace
} // namespace kv
