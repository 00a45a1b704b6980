// What a user waits for in the window with large results: from OK in the evaluation box to the result
// area painted with the value, and from Yes in the plot question to the plot window painted with its
// complete drawing. Runs the real main window with its modal Qt boxes, answered by a timer; each run
// fails when it did not produce the result or the drawing it is meant to time.
//
//   bench_app_window_runs [RUNS] [READ_MS] [CASE]   (offscreen unless QT_QPA_PLATFORM says otherwise)
//
// READ_MS: the time the plot question stays open before Yes, as a user reads the result (0 by
// default: Yes at once); work the window does in the background meanwhile is then done. CASE: only
// the cases whose name contains it (e.g. "spline").

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/vantrel.h"
#include "formula/number_text.h"
#include "methods/registry.h"
#include "plot/plot_window.h"

namespace {

using korvane::FormatNumber;

// A function table: the nodes, sin x and, when asked for, cos x.
std::string Table(const std::vector<double>& nodes, bool derivatives) {
    std::string rows[3];
    for (const double x : nodes) {
        rows[0] += FormatNumber(x) + " ";
        rows[1] += FormatNumber(std::sin(x)) + " ";
        rows[2] += FormatNumber(std::cos(x)) + " ";
    }
    return rows[0] + "\n" + rows[1] + (derivatives ? "\n" + rows[2] : std::string());
}

std::vector<double> Equidistant(int count, double step) {
    std::vector<double> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(i * step);
    return nodes;
}

// Chebyshev nodes on [-2, 2], rising: through 1000 of them the printed Lagrange and Hermite formulas
// still reproduce their table in double precision (through equidistant nodes they do not), so their
// plots complete.
std::vector<double> Chebyshev(int count) {
    std::vector<double> nodes;
    for (int i = count - 1; i >= 0; --i)
        nodes.push_back(2 * std::cos(3.14159265358979323846 * (i + 0.5) / count));
    return nodes;
}

// Records the first paint, after it is armed, of a widget that `target` accepts once `ready` holds.
// It watches the whole application, so a window created after arming is seen from its first paint.
class PaintWatch : public QObject {
  public:
    PaintWatch(QElapsedTimer& clock, std::function<bool(QWidget*)> target, std::function<bool()> ready)
        : m_clock(clock), m_target(std::move(target)), m_ready(std::move(ready)) {
        QApplication::instance()->installEventFilter(this);
    }
    void Arm() { m_armed = true; }
    qint64 Painted() const { return m_painted; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_armed && m_painted < 0) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && m_target(widget) && m_ready()) m_painted = m_clock.nsecsElapsed();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QElapsedTimer& m_clock;
    std::function<bool(QWidget*)> m_target;
    std::function<bool()> m_ready;
    bool m_armed = false;
    qint64 m_painted = -1;
};

struct Timing {
    double okToPainted = -1;  // ms
    double yesToDrawn = -1;   // ms
};

// One run of the method through the window: typed answers for its input boxes, then Yes to the plot.
Timing RunOnce(korvane::Vantrel& window, const korvane::MethodEntry& method, const std::string& table,
               std::vector<QString> answers, int readMs) {
    QElapsedTimer clock;
    clock.start();
    std::size_t resultSize = 0;
    PaintWatch resultPaint(
        clock, [&window](QWidget* w) { return w == window.Text2()->viewport(); },
        [&] { return window.ResultText().size() > resultSize; });
    PaintWatch plotPaint(
        clock,
        [](QWidget* w) {
            return korvane::CurrentPlotWindow() != nullptr && w->window() == korvane::CurrentPlotWindow();
        },
        [&window] { return window.Plot().Mode == korvane::PlotMode::None; });
    qint64 ok = -1;
    qint64 yes = -1;
    window.Text1()->setPlainText(QString::fromStdString(table));
    QTimer answerer;
    answerer.setInterval(1);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal); input && !answers.empty()) {
            input->setTextValue(answers.front());
            answers.erase(answers.begin());
            if (answers.empty()) {
                resultSize = window.ResultText().size();
                resultPaint.Arm();
                ok = clock.nsecsElapsed();
            }
            input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* button = box->button(QMessageBox::Yes)) {
                if (!box->property("shownAt").isValid()) box->setProperty("shownAt", clock.nsecsElapsed());
                if (clock.nsecsElapsed() - box->property("shownAt").toLongLong() < readMs * qint64{1000000})
                    return;
                plotPaint.Arm();
                yes = clock.nsecsElapsed();
                button->click();
            } else {
                std::fprintf(stderr, "message box: %s\n", qPrintable(box->text()));
                box->accept();
            }
        }
    });
    answerer.start();
    window.RunMethod(method);
    QElapsedTimer waited;
    waited.start();
    while (plotPaint.Painted() < 0 && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    answerer.stop();
    Timing timing;
    if (ok >= 0 && resultPaint.Painted() >= 0) timing.okToPainted = (resultPaint.Painted() - ok) / 1e6;
    if (yes >= 0 && plotPaint.Painted() >= 0) timing.yesToDrawn = (plotPaint.Painted() - yes) / 1e6;
    if (QWidget* plot = korvane::CurrentPlotWindow()) plot->close();
    return timing;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int readMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    const std::string only = argc > 3 ? argv[3] : "";  // the cases whose name contains it
    struct Case {
        const char* name;
        const char* method;
        std::string table;
        std::vector<QString> answers;
    };
    const Case cases[] = {
        {"Lagrange, 1000 Chebyshev nodes",
         "lagrange",
         Table(Chebyshev(1000), false),
         {QStringLiteral("1.5")}},
        {"Hermite, 1000 Chebyshev nodes", "hermite", Table(Chebyshev(1000), true), {QStringLiteral("1.5")}},
        {"natural spline, 32 767 nodes",
         "spline-moments-d2",
         Table(Equidistant(32767, 0.1), false),
         {QStringLiteral("0"), QStringLiteral("0")}},
    };
    korvane::Vantrel window(korvane::MethodRegistry());
    window.SetClosingSequence([] {});
    window.show();
    int status = 0;
    for (const Case& c : cases) {
        if (std::string(c.name).find(only) == std::string::npos) continue;
        const korvane::MethodEntry* method = korvane::FindMethod(c.method);
        std::vector<double> painted, drawn;
        for (int i = 0; i < runs; ++i) {
            const Timing t = RunOnce(window, *method, c.table, c.answers, readMs);
            if (t.okToPainted < 0 || t.yesToDrawn < 0) {
                std::fprintf(stderr, "%s: the run did not reach its result and drawing (%.1f, %.1f)\n",
                             c.name, t.okToPainted, t.yesToDrawn);
                status = 1;
                break;
            }
            painted.push_back(t.okToPainted);
            drawn.push_back(t.yesToDrawn);
        }
        std::printf("%-34s OK to painted %8.1f ms   Yes to drawn %8.1f ms   (median of %zu)\n", c.name,
                    Median(painted), Median(drawn), painted.size());
        std::fflush(stdout);
    }
    return status;
}
