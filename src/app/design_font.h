#pragma once
// Fonts named by the forms' designs, with a fallback where the design font is not installed.

#include <QFont>
#include <QString>

namespace korvane {

// The design font FAMILY at POINTS; when it is missing the nearest installed CJK face is used
// (隶书 and 宋体 are both serif faces, so Noto Serif CJK SC first).
inline QFont DesignFont(const QString& family, double points) {
    QFont font;
    font.setFamilies({family, QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("serif")});
    font.setPointSizeF(points);
    return font;
}

}  // namespace korvane
