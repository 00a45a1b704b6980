// Chinese text in Simplified-Chinese glyph forms under a locale without Chinese (the test's
// environment sets LANG=C.UTF-8, where fontconfig falls back to the Japanese CJK face), Latin text
// in its usual face.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QToolTip>

#include "app/app_setup.h"
#include "app/design_font.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

// The part of the image that holds ink, so that glyphs drawn at different places compare alike.
QImage Ink(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 250) box |= QRect(x, y, 1, 1);
    }
    return image.copy(box).convertToFormat(QImage::Format_RGB32);
}

// TEXT drawn in FONT on white, black, at a whole-pixel baseline.
QImage Drawn(const QString& text, const QFont& font) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 120), text);
    painter.end();
    return Ink(image);
}

QFont Face(const QString& family, const QFont& like) {
    QFont font(family);
    font.setPixelSize(QFontInfo(like).pixelSize());
    return font;
}

// 直 and 骨 are drawn differently in the Chinese and the Japanese faces.
const QString kSharedCharacters = QStringLiteral("直骨");

TEST(ProgramFont, DialogsDrawChineseInSimplifiedChineseFormsAndLatinInItsUsualFace) {
    QApplication& app = test::Application();
    ASSERT_TRUE(QFontDatabase::families().contains(kSimplifiedChineseFace)) << "fonts-noto-cjk";
    const QString usualFamily = QFontInfo(QApplication::font()).family();
    const QImage usualLatin = Drawn(QStringLiteral("Ag"), QApplication::font());
    SetUpApplication(app);

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvane"), kSharedCharacters, QMessageBox::Ok);
    box.show();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // The label as the dialog paints it, on white instead of the window's background.
    QImage painted(label->size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    label->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage inDialog = Ink(painted);
    const QImage chinese = Drawn(kSharedCharacters, Face(kSimplifiedChineseFace, label->font()));
    const QImage japanese = Drawn(kSharedCharacters, Face(QStringLiteral("Noto Sans CJK JP"), label->font()));
    ASSERT_NE(chinese, japanese) << "the two faces draw these characters alike";
    EXPECT_EQ(inDialog, chinese) << "the message box draws them in the Simplified-Chinese forms";
    EXPECT_NE(inDialog, japanese);

    EXPECT_EQ(QFontInfo(QApplication::font()).family(), usualFamily) << "Latin text keeps its face";
    EXPECT_EQ(Drawn(QStringLiteral("Ag"), QApplication::font()), usualLatin);
    EXPECT_EQ(Drawn(kSharedCharacters, Face(kSimplifiedChineseFace, QFont())),
              Drawn(kSharedCharacters, QFont()))
        << "the plot's labels, drawn in the default font";
    box.close();
}

TEST(ProgramFont, AnotherLanguagesCjkFaceGivesWayAndTheDesignFontsFallBackToChineseFaces) {
    test::Application();
    QFont japanese(QStringLiteral("Noto Sans CJK JP"));
    japanese.setPointSize(12);
    const QFont preferring = WithSimplifiedChineseGlyphs(japanese);
    EXPECT_EQ(preferring.families().back(), kSimplifiedChineseFace);
    EXPECT_FALSE(preferring.families().contains(QStringLiteral("Noto Sans CJK JP")));
    EXPECT_EQ(preferring.pointSize(), 12);
    EXPECT_EQ(Drawn(kSharedCharacters, preferring),
              Drawn(kSharedCharacters, Face(kSimplifiedChineseFace, preferring)));

    // The exit screen and the About dialog name 隶书 and 宋体, which Debian lacks.
    for (const char* design : {"隶书", "宋体"}) {
        const QFont font = DesignFont(QString::fromUtf8(design), 15.75);
        EXPECT_TRUE(QFontInfo(font).family().endsWith(QLatin1String("CJK SC")))
            << QFontInfo(font).family().toStdString();
    }
}

}  // namespace
}  // namespace korvane
