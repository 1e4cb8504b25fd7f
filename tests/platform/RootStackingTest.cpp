/*
 * Drives RootStacking, a record of the root window's children in stacking order, with window
 * events, and checks when it calls the pill or the cards covered and which child of the root holds
 * a given window. RestackPacer is then driven apart from it, with a flag standing for that answer,
 * to check when and how often it raises. The pacer tests call changed() and then let the manual
 * scheduler run the look.
 */
#include "platform/RestackPacer.h"
#include "platform/RootStacking.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

using W = RootStacking::Window;
constexpr W kRoot = 1, kDesktop = 10, kApp = 11, kPill = 20, kCards = 21, kPanel = 30, kPanelFrame = 31;

// A desktop and an application window below the pill and the cards, bottom first; the open glass panel
// (30) has not been framed yet.
RootStacking desk() {
    RootStacking s;
    // Each entry is the window, whether it is mapped and whether it is override-redirect; the last
    // one is on top.
    s.reset(kRoot, {{kDesktop, true, false}, {kApp, true, false}, {kPill, true, true}, {kCards, true, true}});
    return s;
}

// The panel is exempt by its own id, though the child of the root is its frame once it has one.
// The record must therefore lead from 30 to 31 before it can pass over the frame.
bool covered(const RootStacking& s) { return s.covered({kPill, kCards}, {kPanel}); }

// The window manager frames the panel and maps the frame on top.
void framePanel(RootStacking& s) {
    // The frame is made first, so that it is a known child of the root by the time the panel moves
    // into it.
    s.created(kPanelFrame, false);
    s.reparented(kPanel, kPanelFrame, false);
    s.mapped(kPanelFrame, false);
}

TEST(RootStacking, WhatCoversTheKeptWindows) {
    // The steps start from 10, 11, 20, 21, bottom first. configured() puts a window just above the
    // sibling named, or at the bottom for 0: configured(kApp, kPill) gives 10, 20, 11, 21, which
    // covers the pill and counts even though the cards are clear.
    const struct {
        const char* what;
        std::function<void(RootStacking&)> steps;
        bool covered;
    } cases[] = {
        {"nothing changed", [](RootStacking&) {}, false},
        {"a window raised above both", [](RootStacking& s) { s.configured(kApp, kCards, false); }, true},
        {"a window raised between the pill and the cards", [](RootStacking& s) { s.configured(kApp, kPill, false); }, true},
        {"a new window mapped on top", [](RootStacking& s) { s.created(12, false); s.mapped(12, false); }, true},
        {"a new window made on top, not mapped", [](RootStacking& s) { s.created(12, false); }, false},
        {"a new window mapped, then unmapped", [](RootStacking& s) { s.created(12, false); s.mapped(12, false); s.unmapped(12); }, false},
        {"a menu (override-redirect) mapped on top", [](RootStacking& s) { s.created(40, true); s.mapped(40, true); }, false},
        {"a window raised, then lowered to the bottom",
         [](RootStacking& s) { s.configured(kApp, kCards, false); s.configured(kApp, 0, false); }, false},
        {"a window raised, then destroyed", [](RootStacking& s) { s.configured(kApp, kCards, false); s.destroyed(kApp); }, false},
        {"a window circulated to the top", [](RootStacking& s) { s.circulated(kDesktop, true); }, true},
        {"a window circulated to the bottom", [](RootStacking& s) { s.circulated(kApp, false); }, false},
        {"a window raised, then the pill and the cards raised again",
         [](RootStacking& s) { s.configured(kApp, kCards, false); s.configured(kPill, kApp, true); s.configured(kCards, kPill, true); }, false},
        {"the open panel's frame on top", framePanel, false},
        {"a window raised above the open panel's frame",
         [](RootStacking& s) { framePanel(s); s.configured(kApp, kPanelFrame, false); }, true},
        {"another client's frame on top",
         [](RootStacking& s) { s.created(33, false); s.reparented(32, 33, false); s.mapped(33, false); }, true},
        {"a window on top while the pill and the cards are hidden",
         [](RootStacking& s) { s.unmapped(kPill); s.unmapped(kCards); s.configured(kApp, kCards, false); }, false},
        {"the pill raised over a window again while the cards are hidden",
         [](RootStacking& s) { s.unmapped(kCards); s.configured(kDesktop, kPill, false); s.configured(kPill, kDesktop, true); }, false},
        {"a window above the showing pill, the cards hidden",
         [](RootStacking& s) { s.unmapped(kCards); s.configured(kApp, kPill, false); }, true},
        {"a window put above a sibling the record never saw", [](RootStacking& s) { s.configured(kDesktop, 99, false); }, true},
        {"a window mapped that the record never saw", [](RootStacking& s) { s.mapped(50, false); }, true},
        {"a window moved onto the root, not yet mapped", [](RootStacking& s) { s.reparented(kApp, kRoot, false); }, false},
    };
    for (const auto& c : cases) {
        // A fresh record for each row, so that no row depends on the steps of another.
        RootStacking s = desk();
        c.steps(s);
        EXPECT_EQ(covered(s), c.covered) << c.what;
    }
}

TEST(RootStacking, TopLevelsFollowTheFrames) {
    RootStacking s = desk();
    EXPECT_EQ(s.topLevel(kApp), kApp);
    EXPECT_EQ(s.topLevel(kPanel), 0u) << "not yet seen";
    framePanel(s);
    EXPECT_EQ(s.topLevel(kPanel), kPanelFrame);
    // A child of the root is its own top level.
    EXPECT_EQ(s.topLevel(kPanelFrame), kPanelFrame);
    // The window manager goes: the panel comes back onto the root, its frame goes.
    s.reparented(kPanel, kRoot, false);
    // The panel has already left the frame, so it outlives it in the record; further down the
    // frame is destroyed with the panel still inside, and the panel's top level becomes 0.
    s.destroyed(kPanelFrame);
    EXPECT_EQ(s.topLevel(kPanel), kPanel);
    // A frame learnt by walking up from the window, then destroyed with the window still in it.
    s.created(41, false);
    s.reparented(kPanel, 41, false);
    s.framed(kPanel, 41);
    EXPECT_EQ(s.topLevel(kPanel), 41u);
    s.destroyed(41);
    EXPECT_EQ(s.topLevel(kPanel), 0u);
    // A window moved onto the root goes on top.
    s.reparented(kDesktop, kRoot, false);
    // The window was mapped in desk(), but its move onto the root leaves it recorded as unmapped,
    // at the back of the list and so on top.
    EXPECT_EQ(s.children().back(), (RootStacking::Child{kDesktop, false, false}));
}

// The pacer's callbacks hold a pointer to the rig, and its clock and scheduler are references to
// members declared before it. Keep that order and do not copy or move a rig.
struct PacerRig {
    ManualClock clock;
    ManualScheduler sched{clock};
    bool isCovered = true;
    int raises = 0;
    RestackPacer pacer{clock, sched, [this] { return isCovered; }, [this] { ++raises; }};
};

TEST(RestackPacer, LooksOnceOnTheNextTurnAtWhatCameTogether) {
    PacerRig r;
    r.pacer.changed();
    r.pacer.changed();
    r.pacer.changed();
    EXPECT_EQ(r.raises, 0) << "raised before the batch was over";
    r.sched.runDue();
    EXPECT_EQ(r.raises, 1);
    // A second turn without a new change shows that the first left no look behind.
    r.sched.runDue();
    EXPECT_EQ(r.raises, 1);
    // Changes that leave them uncovered raise nothing.
    r.isCovered = false;
    r.pacer.changed();
    r.sched.runDue();
    EXPECT_EQ(r.raises, 1);
}

TEST(RestackPacer, AWindowPutBackAboveAtOnceEachTimeIsRaisedOverOnlyAFewTimesASpan) {
    PacerRig r;
    // Time is not advanced between rounds, so they all fall into one span: the first kRaises
    // changes raise and the last three do not.
    for (int i = 0; i < RestackPacer::kRaises + 3; ++i) {
        r.pacer.changed();
        r.sched.runDue();
    }
    EXPECT_EQ(r.raises, RestackPacer::kRaises);
    // Once the span since the first raise has passed, one more look, which raises once more.
    r.sched.advance(RestackPacer::kSpan - Micros(1));
    // One microsecond before the span ends the look is still put off.
    EXPECT_EQ(r.raises, RestackPacer::kRaises);
    r.sched.advance(Micros(1));
    EXPECT_EQ(r.raises, RestackPacer::kRaises + 1);
    // A look put off finds nothing to do when nothing covers them by then.
    r.sched.advance(RestackPacer::kSpan);
    // The raise made by the late look is now a whole span old, so the full allowance of kRaises is
    // there again.
    for (int i = 0; i < RestackPacer::kRaises; ++i) {
        r.pacer.changed();
        r.sched.runDue();
    }
    r.pacer.changed();
    r.sched.runDue();
    // kRaises from the first loop, one from the late look and kRaises from the second loop; the
    // change after that loop is over the limit and adds none.
    EXPECT_EQ(r.raises, 2 * RestackPacer::kRaises + 1);
    EXPECT_EQ(r.sched.pendingCount(), 1u) << "no look put off";
    r.isCovered = false;
    r.sched.advance(RestackPacer::kSpan);
    EXPECT_EQ(r.raises, 2 * RestackPacer::kRaises + 1);
    EXPECT_EQ(r.sched.pendingCount(), 0u);
}

} // namespace
