// FrmAbout: caption, labels, link labels and what a click on them opens; one dialog at a time.

#include <QGroupBox>
#include <QMouseEvent>
#include <QTest>

#include "app/about_dialog.h"
#include "app/about_exit.h"
#include "app/expected_texts.h"
#include "app/maker_info.h"
#include "support/gui_fixture.h"

namespace korvane {
namespace {

using AboutDialog = test::GuiTest;

// Checks the fixed texts first, then runs the same checks on each link label, including a real
// mouse click whose effect is read from the fixture's `m_opened`.
TEST_F(AboutDialog, ShowsTitleVersionMakerAndFourBlueUnderlinedLinks) {
    FrmAbout about;
    EXPECT_EQ(about.windowTitle(), "关于Korvane");
    EXPECT_EQ(about.Label1->text(), "Korvane");
    EXPECT_EQ(about.Label2->text(), "1.2");
    EXPECT_EQ(about.Label3->text(), expected::kMakerName);
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());

    // `page` is the index into expected::kMakerWebPages that a click must open. The rows are in
    // left-to-right order on screen, which the loop relies on.
    const struct {
        LinkLabel* label;
        const char* caption;
        int page;
    } links[] = {{about.lblBlog1, "作者博客1", 0},
                 {about.lblBlog2, "作者博客2", 1},
                 {about.lblBlog3, "作者博客3", 2},
                 {about.lblBlog, "作者博客", 3}};
    // Starts below zero so that a first label at x = 0 still passes the strict comparison.
    int previousLeft = -1;
    for (const auto& link : links) {
        EXPECT_EQ(link.label->text(), link.caption);
        EXPECT_EQ(link.label->toolTip(), "点击打开");
        EXPECT_TRUE(link.label->font().underline());
        EXPECT_EQ(link.label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_EQ(link.label->parentWidget(), about.Frame2);
        EXPECT_GT(link.label->x(), previousLeft);
        previousLeft = link.label->x();
        // Emptied before each click, so the comparison with a one-element list proves that this
        // click opened exactly one page and the right one.
        m_opened.clear();
        QTest::mouseClick(link.label, Qt::LeftButton);
        EXPECT_EQ(m_opened, QStringList{expected::kMakerWebPages[link.page]}) << link.caption;
    }
    EXPECT_LE(about.Frame2->geometry().bottom(), about.height());
}

TEST_F(AboutDialog, OneModelessDialogThatCloseAboutDialogCloses) {
    ShowAboutDialog(nullptr);
    // Counts visible dialogs only, so one that is closed but not yet destroyed does not disturb
    // the result.
    const auto count = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<FrmAbout*>(w) && w->isVisible()) ++n;
        return n;
    };
    EXPECT_EQ(count(), 1);
    // A second call must leave one visible dialog; the count does not tell whether the first was
    // reused or replaced.
    ShowAboutDialog(nullptr);
    EXPECT_EQ(count(), 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<FrmAbout*>(w)) {
            EXPECT_FALSE(about->isModal());
        }
    CloseAboutDialog();
    EXPECT_EQ(count(), 0);
    // Closing with no dialog open must also be harmless; the test passes here if the call simply
    // returns.
    CloseAboutDialog();
}

}  // namespace
}  // namespace korvane
