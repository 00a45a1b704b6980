#pragma once
// Window measures are kept in twips (1/1440 inch); this is the one place that turns them into pixels.

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace korvane {

inline constexpr double kTwipsPerInch = 1440.0;

// The logical DPI of the primary screen (96 where there is no screen).
inline double ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

inline int TwipsToPixels(double twips, double dpi = ScreenDpi()) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline double PixelsToTwips(double pixels, double dpi = ScreenDpi()) {
    return pixels * kTwipsPerInch / dpi;
}

}  // namespace korvane
