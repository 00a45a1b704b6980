#pragma once
// The maker's name and web pages as the About dialog and the browser control show them: the tests'
// own copies, so that a change in the program shows up as a failing test.

#include <QString>
#include <array>

namespace korvane::expected {

inline const QString kMakerName = QStringLiteral("Korvane 开发组");

inline const std::array<QString, 4> kMakerWebPages = {
    QStringLiteral("https://korvane.example.org/blog/"),
    QStringLiteral("https://korvane.example.org/blog/numerics/"),
    QStringLiteral("https://korvane.example.org/blog/releases/"),
    QStringLiteral("https://korvane.example.org/"),
};

}  // namespace korvane::expected
