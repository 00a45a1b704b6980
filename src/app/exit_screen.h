#pragma once
// The exit screen FrmExit: a borderless blue panel on which the title and the maker's lines scroll
// upwards without end while the tune plays; a click, Esc or closing it ends the program.

#include <QTimer>
#include <QWidget>

class QLabel;

namespace korvane {

// The scroll distance per tick in twips: the inner height / 250, halves rounded to even.
int ExitScrollStep(int innerHeightTwips);

// The label's top after one tick: up by STEP; once it has left the window at the top it starts
// again just below the visible area.
int NextLabelTop(int topTwips, int stepTwips, int labelHeightTwips, int innerHeightTwips);

class FrmExit : public QWidget {
    Q_OBJECT
  public:
    // Creating the screen starts the tune; the label waits below the visible area.
    FrmExit();

    int ScrollStep() const { return m_scrollStep; }
    int LabelTopTwips() const { return m_labelTop; }
    int InnerHeightTwips() const;
    int LabelHeightTwips() const;

    QTimer* Timer1;
    QLabel* Label1;

  public slots:
    void Timer1_Timer();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void EndProgram();
    void PlaceLabel();

    int m_scrollStep = 0;
    int m_labelTop = 0;
};

}  // namespace korvane
