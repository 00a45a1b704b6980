// The program's style: the application's style with its palette, whose bar extension icons are made
// when first drawn and then draw as the style's own.

#include "app/program_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <vector>

#include "app/vantrel.h"
#include "methods/registry.h"
#include "support/qt_application.h"

namespace korvane {
namespace {

QImage Painted(const QIcon& icon, const QRect& rect, qreal scale) {
    QImage image(QSize(40, 40) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect);
    return image;
}

struct Case {
    QStyle::StandardPixmap icon;
    Qt::LayoutDirection direction;
};

constexpr Case kCases[] = {
    {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
    {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
    {QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
    {QStyle::SP_DialogOkButton, Qt::LeftToRight},
};

QIcon IconOf(const QStyle& style, const Case& c) {
    QStyleOption option;
    option.direction = c.direction;
    return style.standardIcon(c.icon, &option, nullptr);
}

// A new instance of the style the program's style stands for (the test environment sets the
// application up as the program does).
std::unique_ptr<QStyle> PlainStyle() {
    const auto* program = dynamic_cast<const ProgramStyle*>(QApplication::style());
    EXPECT_NE(program, nullptr);
    if (program == nullptr) return nullptr;
    const QByteArray styleClass = program->baseStyle()->metaObject()->className();
    for (const QString& key : QStyleFactory::keys()) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(key));
        if (style && styleClass == style->metaObject()->className()) return style;
    }
    ADD_FAILURE() << "no style " << styleClass.toStdString();
    return nullptr;
}

TEST(ProgramStyle, DrawsTheExtensionIconsAsTheStyleItStandsFor) {
    test::Application();
    const std::unique_ptr<QStyle> plain = PlainStyle();
    ASSERT_NE(plain, nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.icon << " " << c.direction);
        const QIcon deferred = IconOf(*QApplication::style(), c);
        const QIcon expected = IconOf(*plain, c);
        EXPECT_FALSE(deferred.isNull());
        EXPECT_EQ(deferred.availableSizes(), expected.availableSizes());
        for (const int size : {8, 12, 16, 24, 32}) {
            EXPECT_EQ(deferred.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
            for (const qreal scale : {1.0, 2.0}) {
                EXPECT_EQ(deferred.pixmap(QSize(size, size), scale).toImage(),
                          expected.pixmap(QSize(size, size), scale).toImage())
                    << size << " at " << scale;
                const QRect rect(3, 5, size, size);
                EXPECT_EQ(Painted(deferred, rect, scale), Painted(expected, rect, scale)) << size;
            }
        }
    }
}

// The main window's bars, narrowed so that both overflow and show their extension buttons.
std::vector<QImage> NarrowBars() {
    Vantrel window(MethodRegistry());
    window.show();
    window.resize(140, 300);
    QTest::qWait(50);
    std::vector<QImage> bars{window.menuBar()->grab().toImage()};
    for (QToolBar* toolbar : window.findChildren<QToolBar*>())
        bars.push_back(toolbar->grab().toImage());
    return bars;
}

// The palette and the main window's bars are those of the plain style.
TEST(ProgramStyle, KeepsThePaletteAndTheOverflowingBarsOfTheStyleItStandsFor) {
    test::Application();
    std::unique_ptr<QStyle> plain = PlainStyle();
    ASSERT_NE(plain, nullptr);
    QApplication::setStyle(plain.release());
    const QPalette palette = QApplication::palette();
    const std::vector<QImage> before = NarrowBars();
    ASSERT_GE(before.size(), 2u);
    QApplication::setStyle(new ProgramStyle);
    EXPECT_EQ(QApplication::palette(), palette);
    EXPECT_EQ(NarrowBars(), before);
}

}  // namespace
}  // namespace korvane
