/*
 * Computes the main window's geometry in twips by changing a MainLayout in place, without touching
 * a widget. A resize goes through ApplyWindowRule, which runs SizeControls first and then sets
 * positions and heights from the widths that came out. A drag runs begin, move, end: the moves
 * shift only picSplitter, and the end hands its position to SizeControls.
 */
#include "app/layout.h"

#include <cmath>

namespace korvane {

namespace {

// A control refuses a negative width or height; the step is then skipped.
void SetWidth(TwipsRect& rect, double width) {
    if (width >= 0) {
        rect.width = width;
    }
}

void SetHeight(TwipsRect& rect, double height) {
    if (height >= 0) {
        rect.height = height;
    }
}

}  // namespace

MainLayout DesignLayout() {
    MainLayout layout;
    layout.picSplitter = {6075, -120, 100, 4800};
    layout.text2 = {3480, 480, 2415, 3015};
    layout.text1 = {120, 480, 2775, 3375};
    layout.imgSplitter = {3000, -240, 100, 4905};
    return layout;
}

// The upper limit is applied last and wins in a window narrower than 3000: at an outer width of
// 2000, an x of 1800 becomes 500. Below 1500 x turns negative and text1 keeps its old width.
void SizeControls(double& x, double outerWidth, MainLayout& layout) {
    if (x < kSplitterLayoutLimit) {
        x = kSplitterLayoutLimit;
    }
    if (x > outerWidth - kSplitterLayoutLimit) {
        x = outerWidth - kSplitterLayoutLimit;
    }
    SetWidth(layout.text1, x);
    layout.imgSplitter.left = x;
    layout.text2.left = x + kSplitterWidth;
    // Uses the width text1 really has, which differs from x when its step was skipped. For an
    // outer width of 6000 and x = 3000, text2 gets 2810 and ends at 5860, leaving kRightAllowance
    // free.
    SetWidth(layout.text2, outerWidth - (layout.text1.width + kRightAllowance) - kSplitterWidth);
    layout.text2.top = layout.text1.top;
    layout.text2.height = layout.text1.height;
    layout.imgSplitter.top = layout.text1.top;
    layout.imgSplitter.height = layout.text1.height;
}

double CorrectedWindowSize(double size) {
    return size < kMinimumWindowSize ? kRestoredWindowSize : size;
}

void ApplyWindowRule(MainLayout& layout, double outerWidth, double scaleHeight, double statusBarHeight,
                     double toolbarHeight) {
    double x = layout.imgSplitter.left;
    SizeControls(x, outerWidth, layout);

    const double h = scaleHeight - statusBarHeight - toolbarHeight;
    // Without room in height the rule stops here, with the widths from SizeControls already
    // applied.
    if (h <= 0) {
        return;
    }
    layout.text1.left = 0;
    layout.text1.height = h;
    layout.imgSplitter.left = layout.text1.left + layout.text1.width;
    layout.imgSplitter.height = layout.text1.height;
    layout.imgSplitter.width = kSplitterWidth;
    layout.text2.left = layout.text1.left + layout.text1.width + layout.imgSplitter.width;
    layout.text2.height = h;
    SetWidth(layout.text2, outerWidth - layout.text1.width - layout.imgSplitter.width - kRightAllowance);
}

void BeginSplitterDrag(MainLayout& layout) {
    layout.picSplitter.left = layout.imgSplitter.left;
    layout.picSplitter.top = layout.imgSplitter.top;
    // The width is rounded to a whole number first, then halved with the remainder dropped.
    const auto whole = static_cast<long long>(std::nearbyint(layout.imgSplitter.width));
    SetWidth(layout.picSplitter, std::floor(static_cast<double>(whole) / 2));
    SetHeight(layout.picSplitter, layout.imgSplitter.height - kDragBarHeightReduction);
    layout.picSplitterVisible = true;
    layout.splitterMoving = true;
}

void MoveSplitterDrag(MainLayout& layout, double mouseX, double outerWidth) {
    if (!layout.splitterMoving) {
        return;
    }
    // imgSplitter stays put during the drag, so mouseX keeps a fixed origin.
    const double p = layout.imgSplitter.left + mouseX;
    if (p < kSplitterDragLimit) {
        layout.picSplitter.left = kSplitterDragLimit;
    } else if (p > outerWidth - kSplitterDragLimit) {
        layout.picSplitter.left = outerWidth - kSplitterDragLimit;
    } else {
        layout.picSplitter.left = p;
    }
}

void EndSplitterDrag(MainLayout& layout, double outerWidth) {
    // The bar may stand closer to the edge than the areas allow: released at 500 in a window 6000
    // wide, it puts the splitter at 1500.
    double x = layout.picSplitter.left;
    SizeControls(x, outerWidth, layout);
    layout.picSplitterVisible = false;
    layout.splitterMoving = false;
}

}  // namespace korvane
