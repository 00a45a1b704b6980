// korvane-cli run and methods, driven as a user drives them.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_helpers.h"
#include "table/function_table.h"

namespace korvane {
namespace {

struct Outcome {
    std::string out;
    int status = -1;
};

class CliRun : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("KORVANE_BIN");
        m_cli = bin ? std::string(bin) + "/korvane-cli" : std::string(KORVANE_CLI_PATH);
        m_dir = std::filesystem::temp_directory_path() /
                ("korvane-cli-run-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string File(const std::string& name, const std::string& bytes) {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Runs the CLI with the arguments (already quoted for the shell); stderr goes to err.txt.
    Outcome Run(const std::string& arguments) {
        const std::string command = m_cli + " " + arguments + " 2>" + (m_dir / "err.txt").string();
        Outcome outcome;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return outcome;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            outcome.out.append(buffer, n);
        const int status = ::pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    std::string Err() {
        std::ifstream in(m_dir / "err.txt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string m_cli;
    std::filesystem::path m_dir;
};

const std::string kLagrangeText =
    testing::Echo({{"1", "2", "3"}, {"1", "4", "9"}}) + "\r\n" + std::string(texts::kResultLead) + "2" +
    std::string(texts::kLagrangeDegreeText) + "\r\n L(x)=0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)\r\n" +
    "\r\n" + std::string(texts::kValueLead) + "  x=4" + std::string(texts::kValueMiddle) + "\r\n N(4)=16\r\n";

TEST_F(CliRun, LagrangePrintsTheResultTextExactly) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    const Outcome byName = Run("run lagrange --input " + table + " --answer 4 --answer no");
    EXPECT_EQ(byName.status, 0);
    EXPECT_EQ(byName.out, kLagrangeText);
    EXPECT_EQ(Err(), "");

    // Options before the method, the menu item name, the table on standard input, LF line ends.
    const Outcome fromStdin = Run("run --answer 4 --lf --answer no cLagrangeInsert < " + table);
    std::string lf = kLagrangeText;
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;)
        lf.erase(p, 1);
    EXPECT_EQ(fromStdin.status, 0);
    EXPECT_EQ(fromStdin.out, lf);
}

TEST_F(CliRun, AGbkTableIsDecoded) {
    // "1 2 3" and "1 4 9" with a GBK-encoded comment line after them (the third line is ignored).
    const std::string table = File("gbk.txt", "1 2 3\r\n1 4 9\r\n\xBA\xAF\xCA\xFD\r\n");
    const Outcome run = Run("run lagrange --input " + table + " --answer 4 --answer no");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kLagrangeText);
}

TEST_F(CliRun, ARefusalExitsWithOneAndShowsTheMessageOnStderr) {
    const std::string table = File("t.txt", "1 2\r\n1 4\r\n");
    const Outcome run = Run("run lagrange --input " + table);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Err(), std::string(kApplicationTitle) + ": " + std::string(texts::kTableMismatch) + "\n");
}

TEST_F(CliRun, ARowBeyondTheEntryLimitIsRefusedNamingTheLimit) {
    std::string longRow;
    for (std::size_t i = 0; i <= kTableLimit; ++i)
        longRow += "1 ";
    const std::string atLimit = File("limit.txt", "1 2 3\r\n" + std::string(longRow, 2) + "\r\n");
    const std::string beyond = File("beyond.txt", longRow + "\r\n1 2\r\n");
    const std::string shortRow = File("short.txt", "1 2 3\r\n1 2\r\n");
    const struct {
        std::string method;
        std::string table;
        std::string_view message;
    } cases[] = {
        {"lagrange", beyond, kTableLimitMessage},
        {"piecewise-linear", beyond, kTableLimitMessage},
        {"hermite", beyond, kTableLimitMessage},
        {"spline-slopes-d1", beyond, kTableLimitMessage},
        {"least-squares", beyond, kTableLimitMessage},
        // A row of exactly the limit is read whole; the counts then disagree as usual.
        {"lagrange", atLimit, texts::kTableMismatch},
        {"lagrange", shortRow, texts::kTableMismatch},
    };
    for (const auto& c : cases) {
        const Outcome run = Run("run " + c.method + " --input " + c.table);
        EXPECT_EQ(run.status, 1) << c.method;
        EXPECT_EQ(Err(), std::string(kApplicationTitle) + ": " + std::string(c.message) + "\n") << c.method;
    }
}

TEST_F(CliRun, BadUsageExitsWithTwo) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    for (const std::string& arguments : std::vector<std::string>{
             "run", "run nosuchmethod --input " + table, "run lagrange --answer", "run lagrange --input",
             "run lagrange --frobnicate --input " + table, "run lagrange newton --input " + table,
             "run lagrange --input " + (m_dir / "missing.txt").string(),
             "run lagrange --input " + File("bad.txt", "1 2 3\r\n\xFF\xFF\xFF\r\n"), "methods extra"}) {
        const Outcome run = Run(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_NE(Err().find("korvane-cli"), std::string::npos) << arguments;
    }
}

TEST_F(CliRun, JsonHoldsTextBoxesAndThePlotRequest) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    const Outcome run = Run("run lagrange --json --input " + table + " --cancel --answer yes");
    EXPECT_EQ(run.status, 0);
    std::string text =
        kLagrangeText.substr(0, kLagrangeText.find("\r\n\r\n" + std::string(texts::kValueLead)) + 2);
    std::string escaped;
    for (char c : text)
        escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    const std::string prompt = "\"prompt\":\"" + std::string(texts::kPromptFirstLine) + "\\r\\n" +
                               std::string(texts::kPromptSecondLine) + "\\r\\n" +
                               std::string(texts::kPromptThirdLine) + "\"";
    EXPECT_EQ(run.out,
              "{\"text\":\"" + escaped + "\",\"boxes\":[{\"kind\":\"input\"," + prompt +
                  ",\"title\":\"Korvane\",\"default\":\"1\",\"answer\":null},{\"kind\":\"question\","
                  "\"prompt\":\"" +
                  std::string(texts::kPlotQuestion) + "\",\"title\":\"" + std::string(texts::kPlotTitle) +
                  "\",\"default\":\"\",\"answer\":\"yes\"}],\"plot\":{\"Mode\":1,\"Formula\":"
                  "\"0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)\",\"XStart\":1,\"XEnd\":3,"
                  "\"Nodes\":{\"lower\":0,\"values\":[]},\"Pieces\":{\"lower\":0,\"values\":[]}}}\n");

    // An answer that is not UTF-8 still gives valid JSON.
    const Outcome noPlot =
        Run("run lagrange --json --input " + table + " --answer \"$(printf '\\3772\\t')\"");
    EXPECT_NE(noPlot.out.find("\"answer\":\"\\ufffd2\\t\"}"), std::string::npos) << noPlot.out;
    EXPECT_NE(noPlot.out.find(",\"plot\":null}"), std::string::npos) << noPlot.out;
}

TEST_F(CliRun, MethodsListsTheRegistry) {
    const Outcome run = Run("methods");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("linear\tcLinerInsert\t")) << run.out;
    EXPECT_NE(run.out.find("\nlagrange\tcLagrangeInsert\t"), std::string::npos);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 14);
}

}  // namespace
}  // namespace korvane
