#pragma once
// The analysis window "分析": a table of what the user asked about the last result (newest last),
// which copies its selection as tab-separated text and saves as CSV, and a chart of the result with
// the table's points (for least squares a second chart of the residuals). The charts zoom by a
// dragged rectangle, the wheel or the keyboard and sample the curve again over the visible range.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/analysis.h"
#include "app/analysis_view.h"
#include "methods/run_result.h"

class QChart;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QTableWidget;
class QValueAxis;

namespace korvane {

class ResultChartView;

class AnalysisWindow : public QWidget, public AnalysisView {
  public:
    using FileChooser = CsvFileChooser;

    // Without a chooser 保存为 CSV writes nothing.
    explicit AnalysisWindow(QWidget* parent = nullptr, FileChooser chooser = {});
    ~AnalysisWindow() override;

    QWidget& Widget() override { return *this; }
    void SetResult(const std::optional<RunResult>& result) override;
    void AddReport(const AnalysisReport& report) override;

    QTableWidget* Table() const { return m_table; }
    // The selected cells as tab-separated lines (LF), the unselected cells between them empty.
    QString SelectionText() const;
    // Every row as CSV: UTF-8 with a byte order mark, CR LF line ends.
    QByteArray CsvBytes() const;
    void CopySelection() const;
    void SaveCsv();
    void ClearTable();

    // Both charts back to the whole picture: the nodes' range and every value drawn.
    void ShowWholePicture();
    // The visible x range of the result chart, and the points the curve has there.
    QChart* ResultChart() const;
    QChart* ResidualChart() const;
    QLineSeries* Curve() const { return m_curve; }
    // What the pointer's line shows for a point of the result chart.
    QString PointerText() const;
    void ShowPointer(double x);

    // Chooses the file SaveCsv writes instead of the chooser the window was made with.
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateCharts();
    void AppendRow(const QStringList& cells, bool caption);
    void DrawResult();
    void SampleCurve(double from, double to);

    std::optional<RunResult> m_result;
    std::unique_ptr<ResultEvaluator> m_values;  // F(x) of m_result
    QTableWidget* m_table = nullptr;
    ResultChartView* m_chartView = nullptr;
    ResultChartView* m_residualView = nullptr;
    QLineSeries* m_curve = nullptr;
    QScatterSeries* m_points = nullptr;
    QScatterSeries* m_residuals = nullptr;
    QLineSeries* m_zeroLine = nullptr;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    QValueAxis* m_residualAxisX = nullptr;
    QValueAxis* m_residualAxisY = nullptr;
    QLabel* m_pointer = nullptr;
    QString m_pointerText;
    QStringList m_lastCaptions;  // the captions of the last block, so a block of the same kind goes on
    QString m_csvName;
    FileChooser m_chooseFile;
};

// The analysis window as the plugin makes it (MakeAnalysisWindowFunction).
AnalysisView* MakeAnalysisWindow(QWidget* parent, const CsvFileChooser& chooser);

}  // namespace korvane
