#pragma once
// The main window's layout rules as plain computations in twips: SizeControls, the window rule on
// resize, and the drag of the splitter. The window converts the results to pixels in one place.

namespace korvane {

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    bool operator==(const TwipsRect&) const = default;
};

// The controls the layout moves.
struct MainLayout {
    TwipsRect text1;
    TwipsRect text2;
    TwipsRect imgSplitter;
    TwipsRect picSplitter;
    bool picSplitterVisible = false;
    bool splitterMoving = false;  // SplitterMoving
};

inline constexpr double kMinimumWindowSize = 3000;   // below it the window is resized
inline constexpr double kRestoredWindowSize = 3500;  // the size it is brought back to
inline constexpr double kSplitterLayoutLimit = 1500;
inline constexpr double kSplitterDragLimit = 500;
inline constexpr double kSplitterWidth = 50;
inline constexpr double kRightAllowance = 140;
inline constexpr double kDragBarHeightReduction = 20;

// The controls at their design places, before the first resize.
MainLayout DesignLayout();

// Lays out the two areas and the splitter for the wanted splitter position x (limited in place to
// 1500 .. outerWidth - 1500). Every step is attempted; a step that would give a negative size is skipped.
void SizeControls(double& x, double outerWidth, MainLayout& layout);

// The outer size the window must be brought to, or the size itself when it is large enough.
double CorrectedWindowSize(double size);

// The Resize rule for a window of this outer width whose client area is scaleHeight high, with the
// status bar and toolbar heights given.
void ApplyWindowRule(MainLayout& layout, double outerWidth, double scaleHeight, double statusBarHeight,
                     double toolbarHeight);

// Press on imgSplitter: the drag bar appears over the splitter.
void BeginSplitterDrag(MainLayout& layout);

// Mouse moves to mouseX (relative to imgSplitter's left edge): only the drag bar follows, limited to
// 500 .. outerWidth - 500.
void MoveSplitterDrag(MainLayout& layout, double mouseX, double outerWidth);

// Release: the areas take the bar's position (limited again by SizeControls) and the bar hides.
void EndSplitterDrag(MainLayout& layout, double outerWidth);

}  // namespace korvane
