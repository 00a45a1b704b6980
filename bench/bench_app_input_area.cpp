// The input area with a table of real size (20 000 points, about 300 KB in two lines): opening the
// file through 打开, and a keystroke typed into the loaded table up to its repaint.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "app/file_commands.h"
#include "app/vantrel.h"
#include "formula/number_text.h"
#include "methods/registry.h"

#include "offscreen_main.h"

namespace {

// x = i/100 and y = sin x to six decimals: about 300 KB, as a user's measured table would be.
const std::string& Table() {
    static const std::string table = [] {
        std::string x;
        std::string y;
        for (int i = 0; i < 20000; ++i) {
            x += korvane::FormatNumber(i / 100.0) + ' ';
            y += korvane::FormatNumber(std::round(std::sin(i / 100.0) * 1e6) / 1e6) + ' ';
        }
        return x + "\r\n" + y + "\r\n";
    }();
    return table;
}

// Chooses the one file and agrees to the large-file question; any other box ends the benchmark.
class AgreeingDialogs : public korvane::FileDialogs {
  public:
    explicit AgreeingDialogs(QString path) : m_path(std::move(path)) {}
    QString GetOpenFileName(const QString&, const QString&) override { return m_path; }
    QString GetSaveFileName(const QString&, const QString&, bool) override { return {}; }
    korvane::MessageAnswer MessageBox(const QString& text, const QString&, korvane::MessageButtons buttons,
                                      korvane::MessageIcon, korvane::MessageAnswer) override {
        if (buttons != korvane::MessageButtons::YesNo) unexpected = text;
        return korvane::MessageAnswer::Yes;
    }
    QString unexpected;

  private:
    QString m_path;
};

QString WriteTable(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("table.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(Table().data(), static_cast<qint64>(Table().size()));
    return path;
}

void BM_OpenTable(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteTable(dir);
    korvane::Vantrel window(korvane::MethodRegistry());
    window.show();
    auto dialogs = std::make_unique<AgreeingDialogs>(path);
    AgreeingDialogs& answers = *dialogs;
    korvane::FileCommands files(window, std::move(dialogs));
    for (auto _ : state) {
        files.Open();
        QCoreApplication::processEvents();
    }
    if (!answers.unexpected.isEmpty() || window.Text1()->TextUtf8() != Table()) {
        state.SkipWithError("the table was not loaded");
    }
    state.counters["bytes"] = static_cast<double>(Table().size());
}
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond);

// The table set into the input area at once, and appended in 16 chunks, for comparison with Open.
void BM_SetTable(benchmark::State& state) {
    korvane::Vantrel window(korvane::MethodRegistry());
    window.show();
    const QString text = QString::fromStdString(Table());
    for (auto _ : state) {
        if (state.range(0) == 0) {
            window.SetInputText(text);
        } else {
            window.SetInputText({});
            const qsizetype step = text.size() / state.range(0) + 1;
            for (qsizetype at = 0; at < text.size(); at += step)
                window.AppendInputText(text.mid(at, step));
        }
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SetTable)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

// A character typed in the middle of the first line and taken out again, each followed by the
// repaint of the visible part, as the user waits for it.
void BM_KeystrokeToRepaint(benchmark::State& state) {
    korvane::Vantrel window(korvane::MethodRegistry());
    window.show();
    window.SetInputText(QString::fromStdString(Table()));
    korvane::InputArea& area = *window.Text1();
    area.setFocus();
    QTextCursor cursor = area.textCursor();
    cursor.setPosition(static_cast<int>(Table().size() / 4));
    area.setTextCursor(cursor);
    area.ensureCursorVisible();
    area.viewport()->repaint();
    for (auto _ : state) {
        for (const auto& [key, text] :
             {std::pair{Qt::Key_7, QStringLiteral("7")}, std::pair{Qt::Key_Backspace, QString()}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(&area, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(&area, &release);
            area.viewport()->repaint();
        }
    }
    if (area.TextUtf8() != Table()) state.SkipWithError("the keystrokes did not reach the table");
    state.SetItemsProcessed(2 * static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_KeystrokeToRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
