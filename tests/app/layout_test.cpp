// The layout rules in twips, checked against the window figures they must produce.

#include "app/layout.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Checks the layout functions as plain arithmetic on a MainLayout value, with no window involved.
// Each test that needs a layout starts from LaidOut, then passes the same struct on to further
// rules and compares its fields. A rule therefore begins from the widths the call before it left
// behind, which is what the shrinking, growing and dragging cases rely on.
constexpr double kWidth = 8790;

// A laid-out window: design places, then the window rule for a client area 5000 high.
MainLayout LaidOut(double width = kWidth, double scaleHeight = 5000) {
    MainLayout layout = DesignLayout();
    // With the default height the areas get 5000 - 390 - 420 = 4190. The width of text1 is not
    // passed in: it stays at the 3000 of the design.
    ApplyWindowRule(layout, width, scaleHeight, 390, 420);
    return layout;
}

TEST(WindowSize, BelowTheMinimumTheWindowIsBroughtBackTo3500) {
    struct Case {
        double size, expected;
    };
    // 2999 and 3000 pin the edge: 3000 itself is accepted, while anything in the table below it
    // jumps to 3500, not to 3000.
    for (const Case c : {Case{2800, 3500}, Case{2999, 3500}, Case{3000, 3000}, Case{8790, 8790}}) {
        EXPECT_EQ(CorrectedWindowSize(c.size), c.expected) << c.size;
    }
}

TEST(WindowRule, AreasSitSideBySideBelowTheToolbarAndSplitterBetweenThem) {
    const MainLayout layout = LaidOut();
    const double h = 5000 - 390 - 420;
    EXPECT_EQ(layout.text1, (TwipsRect{0, 480, 3000, h}));
    EXPECT_EQ(layout.imgSplitter, (TwipsRect{3000, 480, 50, h}));
    EXPECT_EQ(layout.text2, (TwipsRect{3050, 480, 5600, h}));  // x = 3000: Text2 from 3050, 5600 wide
    EXPECT_EQ(layout.text2.left + layout.text2.width, kWidth - 140);
}

TEST(WindowRule, ShrinkingPushesTheSplitterLeftAndGrowingDoesNotBringItBack) {
    MainLayout layout = LaidOut();
    ApplyWindowRule(layout, 4000, 5000, 390, 420);
    // 4000 - 1500 = 2500 is the furthest right the splitter may stand, so the 3000 it had is cut
    // down.
    EXPECT_EQ(layout.text1.width, 2500);
    EXPECT_EQ(layout.text2.left, 2550);
    ApplyWindowRule(layout, kWidth, 5000, 390, 420);
    EXPECT_EQ(layout.text1.width, 2500);
    EXPECT_EQ(layout.text2.width, kWidth - 2500 - 50 - 140);
}

TEST(WindowRule, AClientAreaTooLowKeepsHeightsAndTopsAndAppliesOnlyTheHorizontalRule) {
    MainLayout layout = LaidOut();
    const MainLayout before = layout;
    ApplyWindowRule(layout, 6000, 800, 390, 420);  // H = -10
    EXPECT_EQ(layout.text1.height, before.text1.height);
    EXPECT_EQ(layout.text1.top, before.text1.top);
    EXPECT_EQ(layout.text2.height, before.text2.height);
    EXPECT_EQ(layout.text1.width, 3000);
    EXPECT_EQ(layout.text2.left, 3050);
    EXPECT_EQ(layout.text2.width, 6000 - 3000 - 140 - 50);
}

TEST(SizeControls, LimitsTheSplitterTo1500FromEitherEdge) {
    struct Case {
        double wanted, expected;
    };
    // The right limit is 8790 - 1500 = 7290, so 8290 is pulled back to it. The limited value is
    // also written back to x, which is passed by reference.
    for (const Case c : {Case{600, 1500}, Case{1500, 1500}, Case{4000, 4000}, Case{8290, 7290}}) {
        MainLayout layout = LaidOut();
        double x = c.wanted;
        SizeControls(x, kWidth, layout);
        EXPECT_EQ(x, c.expected) << c.wanted;
        EXPECT_EQ(layout.text1.width, c.expected);
        EXPECT_EQ(layout.imgSplitter.left, c.expected);
        EXPECT_EQ(layout.text2.left, c.expected + 50);
        EXPECT_EQ(layout.text2.left + layout.text2.width, kWidth - 140);
    }
}

TEST(SizeControls, OnAWindowTooNarrowANegativeWidthIsSkippedAndTheRestApplied) {
    MainLayout layout = LaidOut();
    double x = 1000;
    // The right limit is 1000 - 1500 = -500. It is applied last and so wins over the left one; in
    // the opposite order x would end at 1500.
    SizeControls(x, 1000, layout);  // limited to 1500, then to -500
    EXPECT_EQ(x, -500);
    EXPECT_EQ(layout.text1.width, 3000);  // a negative width cannot be set
    EXPECT_EQ(layout.imgSplitter.left, -500);
    EXPECT_EQ(layout.text2.left, -450);
}

TEST(SplitterDrag, TheBarFollowsWithin500AndTheReleaseLimitsTo1500) {
    struct Case {
        double mouseX;  // relative to the splitter at 3000
        double barLeft, released;
    };
    // The bar stands at 3000 + mouseX, held between 500 and 8790 - 500 = 8290. A move of 9000
    // gives 12000, then 8290 for the bar, and the release cuts that to 7290.
    for (const Case c : {Case{-2400, 600, 1500}, Case{-2900, 500, 1500}, Case{-3500, 500, 1500},
                         Case{1000, 4000, 4000}, Case{5290, 8290, 7290}, Case{9000, 8290, 7290}}) {
        MainLayout layout = LaidOut();
        BeginSplitterDrag(layout);
        EXPECT_TRUE(layout.picSplitterVisible);
        EXPECT_EQ(layout.picSplitter, (TwipsRect{3000, 480, 25, layout.imgSplitter.height - 20}));
        MoveSplitterDrag(layout, c.mouseX, kWidth);
        EXPECT_EQ(layout.picSplitter.left, c.barLeft) << c.mouseX;
        EXPECT_EQ(layout.text1.width, 3000) << "the areas keep their sizes during the drag";
        EndSplitterDrag(layout, kWidth);
        EXPECT_FALSE(layout.picSplitterVisible);
        EXPECT_FALSE(layout.splitterMoving);
        EXPECT_EQ(layout.text1.width, c.released) << c.mouseX;
        EXPECT_EQ(layout.text2.left, c.released + 50);
        EXPECT_EQ(layout.text2.left + layout.text2.width, kWidth - 140);
    }
}

TEST(SplitterDrag, MovesWithoutAPressDoNothing) {
    MainLayout layout = LaidOut();
    const MainLayout before = layout;
    // Without BeginSplitterDrag before it, even a move that lies within the limits must leave the
    // bar where it was.
    MoveSplitterDrag(layout, 1000, kWidth);
    EXPECT_EQ(layout.picSplitter, before.picSplitter);
}

}  // namespace
}  // namespace korvane
