// korvane-cli run and methods, driven as a user drives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "methods/expected_texts.h"
#include "support/cli_runner.h"
#include "support/run_helpers.h"
#include "table/function_table.h"

namespace korvane {
namespace {

// Runs korvane-cli on small tables written to a scratch folder and compares its exit status,
// standard output and standard error with expected texts. A test that needs a table writes it
// through File(), hands the result to Run() and checks the returned outcome, while Err() gives the
// error text of the latest run. Status 0 means a result was printed, 1 that the method refused the
// table, and 2 that the command line or input file could not be used. Scripted answers take the
// place of the boxes a user would fill in.
class CliRun : public ::testing::Test {
  protected:
    std::string File(const std::string& name, const std::string& bytes) {
        return m_scratch.File(name, bytes);
    }

    // Runs the CLI; its standard error is kept for Err().
    test::CliOutcome Run(std::vector<std::string> args, test::CliStream in = {}) {
        test::CliOutcome outcome = test::RunCli({.args = std::move(args), .in = std::move(in)});
        // Overwritten by every call, so a test that runs the CLI twice must check Err() before its
        // second run.
        m_err = outcome.err;
        return outcome;
    }
    const std::string& Err() const { return m_err; }

    test::ScratchFolder m_scratch;
    std::string m_err;
};

// Full output for nodes 1, 2, 3 with values 1, 4, 9, evaluated at x=4. Each coefficient is the
// value divided by the product of its node differences: 1/((1-2)*(1-3))=0.5, 4/((2-1)*(2-3))=-4,
// 9/((3-1)*(3-2))=4.5. At 4 the terms are 1-12+27=16, the N(4) line.
const std::string kLagrangeText =
    test::Echo({{"1", "2", "3"}, {"1", "4", "9"}}) + "\r\n" + std::string(expected::kResultLead) + "2" +
    std::string(expected::kLagrangeDegreeText) +
    "\r\n L(x)=0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)\r\n" + "\r\n" +
    std::string(expected::kValueLead) + "  x=4" + std::string(expected::kValueMiddle) + "\r\n N(4)=16\r\n";

TEST_F(CliRun, LagrangePrintsTheResultTextExactly) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    // The first answer is the x to evaluate at; the second declines the plot.
    const test::CliOutcome byName =
        Run({"run", "lagrange", "--input", table, "--answer", "4", "--answer", "no"});
    EXPECT_EQ(byName.status, 0);
    EXPECT_EQ(byName.out, kLagrangeText);
    EXPECT_EQ(Err(), "");

    // Options before the method, the menu item name, the table on standard input, LF line ends.
    const test::CliOutcome fromStdin = Run(
        {"run", "--answer", "4", "--lf", "--answer", "no", "cLagrangeInsert"}, test::CliStream::Of(table));
    std::string lf = kLagrangeText;
    // Erases only the \r of a pair, so each pass leaves one pair fewer and the search ends when
    // none is left.
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;)
        lf.erase(p, 1);
    EXPECT_EQ(fromStdin.status, 0);
    EXPECT_EQ(fromStdin.out, lf);
}

TEST_F(CliRun, AGbkTableIsDecoded) {
    // "1 2 3" and "1 4 9" with a GBK-encoded comment line after them (the third line is ignored).
    const std::string table = File("gbk.txt", "1 2 3\r\n1 4 9\r\n\xBA\xAF\xCA\xFD\r\n");
    const test::CliOutcome run =
        Run({"run", "lagrange", "--input", table, "--answer", "4", "--answer", "no"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kLagrangeText);
}

TEST_F(CliRun, ARefusalExitsWithOneAndShowsTheMessageOnStderr) {
    // Both rows hold two values, so their counts agree; for lagrange, two nodes are still expected
    // to bring the mismatch message.
    const std::string table = File("t.txt", "1 2\r\n1 4\r\n");
    const test::CliOutcome run = Run({"run", "lagrange", "--input", table});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Err(),
              std::string(expected::kApplicationTitle) + ": " + std::string(expected::kTableMismatch) + "\n");
}

TEST_F(CliRun, ARowBeyondTheEntryLimitIsRefusedNamingTheLimit) {
    std::string longRow;
    // The bound is inclusive, so the row gets kTableLimit + 1 entries of two characters each.
    for (std::size_t i = 0; i <= kTableLimit; ++i)
        longRow += "1 ";
    // Copying from offset 2 drops one "1 " entry and leaves exactly kTableLimit of them. The
    // mismatch message expected for this table shows that the long row got past the limit check.
    const std::string atLimit = File("limit.txt", "1 2 3\r\n" + std::string(longRow, 2) + "\r\n");
    const std::string beyond = File("beyond.txt", longRow + "\r\n1 2\r\n");
    const std::string shortRow = File("short.txt", "1 2 3\r\n1 2\r\n");
    const struct {
        std::string method;
        std::string table;
        std::string_view message;
    } cases[] = {
        {"lagrange", beyond, expected::kTableLimitMessage},
        {"piecewise-linear", beyond, expected::kTableLimitMessage},
        {"hermite", beyond, expected::kTableLimitMessage},
        {"spline-slopes-d1", beyond, expected::kTableLimitMessage},
        {"least-squares", beyond, expected::kTableLimitMessage},
        // A row of exactly the limit is read whole; the counts then disagree as usual.
        {"lagrange", atLimit, expected::kTableMismatch},
        {"lagrange", shortRow, expected::kTableMismatch},
    };
    for (const auto& c : cases) {
        const test::CliOutcome run = Run({"run", c.method, "--input", c.table});
        EXPECT_EQ(run.status, 1) << c.method;
        EXPECT_EQ(Err(), std::string(expected::kApplicationTitle) + ": " + std::string(c.message) + "\n")
            << c.method;
    }
}

TEST_F(CliRun, BadUsageExitsWithTwo) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    // Status 2 also covers input that cannot be read: a missing file, and bytes that cannot be
    // decoded. FF is not a valid lead byte in UTF-8 or GBK, so bad.txt fails where the GBK table
    // above succeeds.
    const std::vector<std::vector<std::string>> bad = {
        {"run"},
        {"run", "nosuchmethod", "--input", table},
        {"run", "lagrange", "--answer"},
        {"run", "lagrange", "--input"},
        {"run", "lagrange", "--frobnicate", "--input", table},
        {"run", "lagrange", "newton", "--input", table},
        {"run", "lagrange", "--input", m_scratch.Path("missing.txt")},
        {"run", "lagrange", "--input", File("bad.txt", "1 2 3\r\n\xFF\xFF\xFF\r\n")},
        {"methods", "extra"},
    };
    for (const std::vector<std::string>& arguments : bad) {
        const test::CliOutcome run = Run(arguments);
        EXPECT_EQ(run.status, 2) << test::Joined(arguments);
        EXPECT_EQ(run.out, "") << test::Joined(arguments);
        EXPECT_NE(Err().find("korvane-cli"), std::string::npos) << test::Joined(arguments);
    }
}

TEST_F(CliRun, JsonHoldsTextBoxesAndThePlotRequest) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    // Replies are used in order: --cancel dismisses the prompt for x, and "yes" goes to the plot
    // question.
    const test::CliOutcome run =
        Run({"run", "lagrange", "--json", "--input", table, "--cancel", "--answer", "yes"});
    EXPECT_EQ(run.status, 0);
    // A cancelled prompt yields no value section. The search finds the blank line before that
    // section, and the + 2 keeps the line end that closes the formula.
    std::string text =
        kLagrangeText.substr(0, kLagrangeText.find("\r\n\r\n" + std::string(expected::kValueLead)) + 2);
    std::string escaped;
    // Only CR and LF are escaped here, so the expected text must not gain quotes, backslashes or
    // other control characters.
    for (char c : text)
        escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    const std::string prompt = "\"prompt\":\"" + std::string(expected::kPromptFirstLine) + "\\r\\n" +
                               std::string(expected::kPromptSecondLine) + "\\r\\n" +
                               std::string(expected::kPromptThirdLine) + "\"";
    // The cancelled box has a null answer, not an empty string. The plot spans the outer nodes, 1
    // to 3, and repeats the printed formula without its "L(x)=" lead.
    EXPECT_EQ(run.out,
              "{\"text\":\"" + escaped + "\",\"boxes\":[{\"kind\":\"input\"," + prompt +
                  ",\"title\":\"Korvane\",\"default\":\"1\",\"answer\":null},{\"kind\":\"question\","
                  "\"prompt\":\"" +
                  std::string(expected::kPlotQuestion) + "\",\"title\":\"" +
                  std::string(expected::kPlotTitle) +
                  "\",\"default\":\"\",\"answer\":\"yes\"}],\"plot\":{\"Mode\":1,\"Formula\":"
                  "\"0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)\",\"XStart\":1,\"XEnd\":3,"
                  "\"Nodes\":{\"lower\":0,\"values\":[]},\"Pieces\":{\"lower\":0,\"values\":[]}}}\n");

    // An answer that is not UTF-8 still gives valid JSON.
    const test::CliOutcome noPlot = Run({"run", "lagrange", "--json", "--input", table, "--answer",
                                         "\xFF"
                                         "2\t"});
    // The stray FF byte becomes U+FFFD and the tab becomes \t. The literal is split after \xFF
    // because the 2 would otherwise be read as another hex digit. No second answer is scripted for
    // the plot question, and the plot is expected to be null.
    EXPECT_NE(noPlot.out.find("\"answer\":\"\\ufffd2\\t\"}"), std::string::npos) << noPlot.out;
    EXPECT_NE(noPlot.out.find(",\"plot\":null}"), std::string::npos) << noPlot.out;
}

TEST_F(CliRun, MethodsListsTheRegistry) {
    const test::CliOutcome run = Run({"methods"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("linear\tcLinerInsert\t")) << run.out;
    // The leading newline ties the match to the start of a row, so the name cannot match inside
    // another column.
    EXPECT_NE(run.out.find("\nlagrange\tcLagrangeInsert\t"), std::string::npos);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 14);
}

}  // namespace
}  // namespace korvane
