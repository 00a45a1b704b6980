#pragma once
// Who makes Korvane and where to find them: the texts of the About dialog and the exit screen, and
// the four web pages of the About dialog's link labels.

#include <QString>
#include <QStringList>
#include <array>

namespace korvane {

inline const QString kMakerName = QStringLiteral("Korvane 开发组");

inline const QStringList kMakerContactLines = {
    QStringLiteral("korvane.example.org"),
    QStringLiteral("team@korvane.example.org"),
};

// The maker's first to fourth web page; the first also serves when an empty address is given.
inline const std::array<QString, 4> kMakerWebPages = {
    QStringLiteral("https://korvane.example.org/blog/"),
    QStringLiteral("https://korvane.example.org/blog/numerics/"),
    QStringLiteral("https://korvane.example.org/blog/releases/"),
    QStringLiteral("https://korvane.example.org/"),
};

}  // namespace korvane
