// The compiled help file: it is where the program looks for it and holds a page for every method.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kHelpFile = QStringLiteral(KORVANE_RUNTIME_DIR "/Help/VantrelHelp.CHM");

// Unpacks the help file with chmls; returns the folder that holds its pages. chmls locks the file it
// reads, so each test unpacks a copy of its own.
QString ExtractHelp(const QTemporaryDir& dir) {
    // The copy and the unpacked pages share the caller's temporary folder. QTemporaryDir removes
    // it on destruction, so the returned path is good only while dir lives.
    const QString copy = dir.filePath(QStringLiteral("copy.chm"));
    // The checks here are EXPECT, since ASSERT returns without a value and cannot stand in a
    // function that returns a QString.
    EXPECT_TRUE(QFile::copy(kHelpFile, copy));
    QProcess chmls;
    chmls.start(QStringLiteral(KORVANE_CHMLS), {QStringLiteral("extractall"), copy, dir.path()});
    // False after 60 seconds, and also when the program could not be started.
    EXPECT_TRUE(chmls.waitForFinished(60000));
    EXPECT_EQ(chmls.exitCode(), 0) << chmls.readAllStandardError().toStdString();
    return dir.path();
}

// A page that cannot be opened comes back as an empty string, so the isEmpty checks in the tests
// catch a missing page and a blank one alike.
QString ReadPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

TEST(HelpFile, HoldsAPageForEveryMethodNamingItsMenuItems) {
    ASSERT_TRUE(QFile::exists(kHelpFile)) << kHelpFile.toStdString();
    QTemporaryDir dir;
    const QString root = ExtractHelp(dir);
    // The spline pages need two captions: the representation alone fits two pages, and so does the
    // end condition, but the pair names one.
    const struct {
        const char* page;
        std::vector<const char*> captions;
    } methods[] = {
        {"linear", {"线性插值"}},
        {"parabola", {"抛物线插值"}},
        {"piecewise-linear", {"分段线性插值"}},
        {"piecewise-parabola", {"分段抛物线插值"}},
        {"lagrange", {"拉格朗日插值多项式"}},
        {"newton", {"牛顿插值多项式"}},
        {"newton-forward", {"牛顿前插公式"}},
        {"newton-backward", {"牛顿后插公式"}},
        {"hermite", {"埃尔米特插值"}},
        {"spline-slopes-d1", {"用节点处一阶导数表示的样条函数", "给定两端点处的一阶导数值"}},
        {"spline-slopes-d2", {"用节点处一阶导数表示的样条函数", "给定两端点处的二阶导数值"}},
        {"spline-moments-d1", {"用节点处二阶导数表示的样条函数", "给定两端点处的一阶导数值"}},
        {"spline-moments-d2", {"用节点处二阶导数表示的样条函数", "给定两端点处的二阶导数值"}},
        {"least-squares", {"最小二乘曲线拟合"}},
    };
    const QString overview = ReadPage(root + QStringLiteral("/methods.html"));
    for (const auto& method : methods) {
        const QString name = QString::fromLatin1(method.page);
        const QString page = ReadPage(root + QStringLiteral("/methods/") + name + QStringLiteral(".html"));
        // A missing page ends the test, as the checks below would only repeat that failure.
        ASSERT_FALSE(page.isEmpty()) << method.page;
        EXPECT_TRUE(page.contains(QStringLiteral("charset=utf-8"))) << method.page;
        EXPECT_TRUE(page.contains(QStringLiteral("<h2>算例</h2>"))) << method.page;
        for (const char* caption : method.captions)
            EXPECT_TRUE(page.contains(QString::fromUtf8(caption))) << method.page << ": " << caption;
        // Looks for the relative path as plain text, so the overview has to name the page of each
        // method.
        EXPECT_TRUE(overview.contains(QStringLiteral("methods/") + name + QStringLiteral(".html")))
            << method.page;
    }
}

TEST(HelpFile, HoldsTheGeneralPagesAndTheContents) {
    QTemporaryDir dir;
    const QString root = ExtractHelp(dir);
    for (const char* page : {"index.html", "input.html", "formula.html", "methods.html", "plot.html",
                             "analysis.html", "files.html", "display.html", "menus.html"})
        EXPECT_FALSE(ReadPage(root + QLatin1Char('/') + QLatin1String(page)).isEmpty()) << page;
    const QString formula = ReadPage(root + QStringLiteral("/formula.html"));
    // The page must state how formulas are read where usual notation differs: 2^3^2 is taken from
    // the left, 8^2 = 64 instead of 2^9 = 512, and in -2^2 the minus goes first, (-2)^2 = 4.
    for (const char* quirk :
         {"<code>2^3^2</code></td><td>64", "<code>-2^2</code></td><td>4", "<code>1/3</code> 读作 <b>1</b>"})
        EXPECT_TRUE(formula.contains(QString::fromUtf8(quirk))) << quirk;
    EXPECT_TRUE(QDir(root).exists(QStringLiteral("#SYSTEM")));
}

}  // namespace
