// korvane-cli run and methods, driven as a user drives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "methods/expected_texts.h"
#include "support/cli_runner.h"
#include "support/run_helpers.h"
#include "table/function_table.h"

namespace korvane {
namespace {

// GoogleTest builds a new fixture for each test, so each has its own scratch folder and files of
// the same name do not meet.
class CliRun : public ::testing::Test {
  protected:
    std::string File(const std::string& name, const std::string& bytes) {
        return m_scratch.File(name, bytes);
    }

    // Runs the CLI; its standard error is kept for Err().
    test::CliOutcome Run(std::vector<std::string> args, test::CliStream in = {}) {
        test::CliOutcome outcome = test::RunCli({.args = std::move(args), .in = std::move(in)});
        m_err = outcome.err;
        return outcome;
    }
    // Holds the standard error of the latest Run only. The reference shows new text after the next
    // call, so a test that compares two runs uses their outcomes instead.
    const std::string& Err() const { return m_err; }

    test::ScratchFolder m_scratch;
    std::string m_err;
};

// The full output for the points (1,1), (2,4), (3,9) when x = 4 is asked for. The factors are each
// y over the product of its x differences: 1/2 = 0.5, 4/-1 = -4 and 9/2 = 4.5. At 4 that makes 1 -
// 12 + 27 = 16. Other tests cut this text before the value part, so its line ends matter to them
// as well.
const std::string kLagrangeText =
    test::Echo({{"1", "2", "3"}, {"1", "4", "9"}}) + "\r\n" + std::string(expected::kResultLead) + "2" +
    std::string(expected::kLagrangeDegreeText) +
    "\r\n L(x)=0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)\r\n" + "\r\n" +
    std::string(expected::kValueLead) + "  x=4" + std::string(expected::kValueMiddle) + "\r\n N(4)=16\r\n";

TEST_F(CliRun, LagrangePrintsTheResultTextExactly) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    const test::CliOutcome byName =
        Run({"run", "lagrange", "--input", table, "--answer", "4", "--answer", "no"});
    EXPECT_EQ(byName.status, 0);
    EXPECT_EQ(byName.out, kLagrangeText);
    EXPECT_EQ(Err(), "");

    // Options before the method, the menu item name, the table on standard input, LF line ends.
    const test::CliOutcome fromStdin = Run(
        {"run", "--answer", "4", "--lf", "--answer", "no", "cLagrangeInsert"}, test::CliStream::Of(table));
    std::string lf = kLagrangeText;
    // Removes the carriage return of each pair and leaves the line feed. Every round takes one
    // away, so the loop ends when no pair is left.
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
    // The rows are equally long here, but two points are too few for this method, and it answers
    // with the same message as for rows of different length.
    const std::string table = File("t.txt", "1 2\r\n1 4\r\n");
    const test::CliOutcome run = Run({"run", "lagrange", "--input", table});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Err(),
              std::string(expected::kApplicationTitle) + ": " + std::string(expected::kTableMismatch) + "\n");
}

TEST_F(CliRun, ARowBeyondTheEntryLimitIsRefusedNamingTheLimit) {
    std::string longRow;
    // The loop includes the limit itself, so the row has kTableLimit + 1 entries, one more than
    // may be read.
    for (std::size_t i = 0; i <= kTableLimit; ++i)
        longRow += "1 ";
    // This constructor copies from position 2 to the end; the 2 is not a length. It drops the
    // first "1 " and leaves exactly kTableLimit entries.
    const std::string atLimit = File("limit.txt", "1 2 3\r\n" + std::string(longRow, 2) + "\r\n");
    const std::string beyond = File("beyond.txt", longRow + "\r\n1 2\r\n");
    const std::string shortRow = File("short.txt", "1 2 3\r\n1 2\r\n");
    const struct {
        std::string method;
        std::string table;
        // Tells the two refusals apart: a row that is too long names the limit, while a row that
        // fits but does not match the other gives the usual mismatch.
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
    // Status 2 stands for a command that could not be carried out as given, in contrast to status
    // 1 for a table that the method refuses. A table file that is missing or cannot be decoded
    // counts among the first kind, as do faults in the arguments.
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
        // Nothing may reach standard output, so that a program reading it does not take part of a
        // result for a whole one.
        EXPECT_EQ(run.out, "") << test::Joined(arguments);
        EXPECT_NE(Err().find("korvane-cli"), std::string::npos) << test::Joined(arguments);
    }
}

TEST_F(CliRun, JsonHoldsTextBoxesAndThePlotRequest) {
    const std::string table = File("t.txt", "1 2 3\r\n1 4 9\r\n");
    const test::CliOutcome run =
        Run({"run", "lagrange", "--json", "--input", table, "--cancel", "--answer", "yes"});
    EXPECT_EQ(run.status, 0);
    // Cuts the full text before the value part and keeps the first of the two line ends, hence the
    // + 2. The input box is cancelled in this run, so no value is asked for or printed.
    std::string text =
        kLagrangeText.substr(0, kLagrangeText.find("\r\n\r\n" + std::string(expected::kValueLead)) + 2);
    std::string escaped;
    // Only line ends are escaped here. That is enough as long as the expected text holds no quote,
    // backslash or other control character.
    for (char c : text)
        escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    const std::string prompt = "\"prompt\":\"" + std::string(expected::kPromptFirstLine) + "\\r\\n" +
                               std::string(expected::kPromptSecondLine) + "\\r\\n" +
                               std::string(expected::kPromptThirdLine) + "\"";
    // The boxes are listed in the order they were shown. A cancelled box has the answer null, an
    // answered one its text. The plot range runs from the first x of the table to the last, 1 to
    // 3, and the document ends with a single line feed.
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
    EXPECT_NE(noPlot.out.find("\"answer\":\"\\ufffd2\\t\"}"), std::string::npos) << noPlot.out;
    EXPECT_NE(noPlot.out.find(",\"plot\":null}"), std::string::npos) << noPlot.out;
}

// Whether this build's korvane-cli has its picture plugin (a build without Qt has none).
constexpr bool kCliDraws = KORVANE_CLI_DRAWS;

TEST_F(CliRun, APlotThatStopsWritesNoPictureAndSaysWhy) {
    // Skipped, not failed, as there is no drawing to stop in such a build.
    if (!kCliDraws) GTEST_SKIP() << "korvane-cli has no picture plugin in this build";
    const struct {
        const char* name;
        std::string table;
    } cases[] = {
        {"values beyond the picture", "1e300 2e300 3e300\n1e300 -1e308 1e308\n"},
        {"too many samples", "1e17 100000000000000512\n0 1\n"},
    };
    for (const auto& c : cases) {
        const std::string table = File("t.txt", c.table);
        // A file is already there under the picture's name. Finding its old contents at the end
        // proves that a stopped plot neither replaces nor empties it. It is written anew for each
        // case.
        const std::string picture = File("q.png", "the old picture");
        // The first answer goes to the box that asks for x, the second agrees to the plot.
        const std::vector<std::string> run = {"run",   "linear",   "--input", table,    "--answer",
                                              "1e308", "--answer", "yes",     "--plot", picture};
        const test::CliOutcome plain = Run(run);
        std::vector<std::string> withJson = run;
        withJson.push_back("--json");
        const test::CliOutcome json = Run(withJson);

        // The message is taken from the JSON and then looked for on standard error, so both places
        // must tell the same reason without its wording being fixed here.
        const std::string message = nlohmann::json::parse(json.out)["drawing"]["message"].get<std::string>();
        EXPECT_FALSE(message.empty()) << c.name;
        for (const test::CliOutcome* o : {&plain, &json}) {
            // The method itself succeeded, but the picture that was asked for is missing, so the
            // status is 2. The line feed put before the text in the next check lets the message be
            // found at the start of any line, the first included.
            EXPECT_EQ(o->status, 2) << c.name;
            // The plot window's box, as every box with only an OK button is shown.
            EXPECT_NE(("\n" + o->err).find("\nKorvane: " + message + "\n"), std::string::npos)
                << c.name << ": " << o->err;
            EXPECT_NE(o->err.find(picture + " not written"), std::string::npos) << c.name;
        }
        EXPECT_EQ(test::ReadFile(picture), "the old picture") << c.name;
    }
}

// A run without a result (refused, or cancelled before it wrote its result formula) has nothing to
// examine: the options of analysis then end it with status 1, and --json says so with a null member.
TEST_F(CliRun, ExaminingARunWithoutAResultExitsWithOne) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string table;
        int status;  // without the options of analysis
    } cases[] = {
        {"refused", {"run", "lagrange"}, "1 1\n2 3\n", 1},
        {"cancelled", {"run", "least-squares", "--cancel"}, "1 2 3 4\n1 4 9 16\n", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--input", File("t.txt", c.table), "--json"});
        // The run without options of analysis is the baseline: it gives the method's own status
        // and the text that the examined runs must repeat. Its document has no "analysis" member
        // at all, which is different from a null one.
        const test::CliOutcome bare = Run(args);
        EXPECT_EQ(bare.status, c.status) << c.name;
        EXPECT_FALSE(nlohmann::ordered_json::parse(bare.out).contains("analysis")) << c.name;
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{"--at", "2"}, {"--integral", "1", "2"}, {"--residuals"}}) {
            // A fresh copy for every group of options, so each is tried alone and must end the run
            // with status 1 by itself, even where the bare run ended with 0.
            std::vector<std::string> examined = args;
            examined.insert(examined.begin() + 1, options.begin(), options.end());  // before METHOD
            const test::CliOutcome o = Run(examined);
            EXPECT_EQ(o.status, 1) << c.name << " " << options[0];
            EXPECT_NE(o.err.find("korvane-cli run: the method wrote no result"), std::string::npos) << o.err;
            const auto document = nlohmann::ordered_json::parse(o.out);
            // contains is asked first because reading a missing member of a const document is
            // undefined in nlohmann::json. The && keeps that lookup from happening.
            EXPECT_TRUE(document.contains("analysis") && document["analysis"].is_null()) << o.out;
            EXPECT_EQ(document["text"], nlohmann::ordered_json::parse(bare.out)["text"]) << c.name;
        }
    }
}

// The values come from the result the method keeps and the analysis of it.
TEST_F(CliRun, TheResultIsExaminedAsAsked) {
    const std::string table = File("t.txt", "1 2 3\n1 4 9\n");
    // Options stand on both sides of the method, and --at is given twice. The results must come in
    // the order of the arguments, 2.5 before 0.
    const test::CliOutcome o = Run({"run", "--at", "2.5", "lagrange", "--at", "0", "--integral", "1", "3",
                                    "--residuals", "--json", "--input", table});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto analysis = nlohmann::ordered_json::parse(o.out)["analysis"];
    const auto& at = analysis["at"];
    ASSERT_EQ(at.size(), 2u);
    // The three points lie on y = x^2, so at 2.5 the value is 6.25, the slope 5 and the second
    // derivative 2. The derivatives are compared with a tolerance since they may carry rounding
    // errors.
    EXPECT_EQ(at[0]["x"], 2.5);
    EXPECT_EQ(at[0]["value"], 6.25);
    EXPECT_NEAR(at[0]["d1"].get<double>(), 5.0, 1e-12);
    EXPECT_NEAR(at[0]["d2"].get<double>(), 2.0, 1e-12);
    // The result is one formula for the whole range, so there is no piece to number.
    EXPECT_TRUE(at[0]["piece"].is_null());
    EXPECT_FALSE(at[0]["outside"].get<bool>());
    // The table covers 1 to 3, so 0 lies outside. It is still evaluated, only marked.
    EXPECT_TRUE(at[1]["outside"].get<bool>());
    ASSERT_EQ(analysis["integrals"].size(), 1u);
    // The integral of x^2 from 1 to 3 is (27 - 1) / 3.
    EXPECT_NEAR(analysis["integrals"][0]["value"].get<double>(), 26.0 / 3.0, 1e-12);
    ASSERT_EQ(analysis["residuals"].size(), 3u);
    // Exactly zero, not nearly: at a table point the other terms vanish and the remaining one
    // gives y, for instance 0.5 * (-1) * (-2) = 1 at x = 1.
    for (const auto& row : analysis["residuals"])
        EXPECT_EQ(row["residual"], 0.0);
    EXPECT_EQ(analysis["max_residual"], 0.0);
    EXPECT_TRUE(analysis["fit"].is_null());

    // Without --json the block follows the result text.
    const test::CliOutcome text = Run({"run", "lagrange", "--at", "2.5", "--input", table, "--cancel"});
    EXPECT_EQ(text.status, 0);
    const std::string result =
        kLagrangeText.substr(0, kLagrangeText.find("\r\n\r\n" + std::string(expected::kValueLead)) + 2);
    // The result text must come first and unchanged, followed by an empty line and then the
    // analysis.
    ASSERT_TRUE(text.out.starts_with(result + "\r\n")) << text.out;
    // The search starts behind the result text, so the value has to be found in the analysis
    // block.
    EXPECT_NE(text.out.find("6.25", result.size()), std::string::npos) << text.out;
}

TEST_F(CliRun, MethodsListsTheRegistry) {
    const test::CliOutcome run = Run({"methods"});
    EXPECT_EQ(run.status, 0);
    // Each line has the command name, the menu item name and more, parted by tabs. A run accepts
    // either name.
    EXPECT_TRUE(run.out.starts_with("linear\tcLinerInsert\t")) << run.out;
    EXPECT_NE(run.out.find("\nlagrange\tcLagrangeInsert\t"), std::string::npos);
    // One line per method, so adding or removing a method changes this number.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 14);
}

// The spline and least-squares commands by their names.
TEST(SplineCli, CommandsRunByTheirNamesWithScriptedAnswers) {
    const test::ScratchFolder scratch;
    const std::string path = scratch.Path("t.txt");
    const struct {
        const char* table;
        std::vector<std::string> arguments;
        // Only the end of the output is compared, which is the last formula written. The spline
        // tables hold x^3, and the answers are its exact end conditions: slopes 0 and 12 at 0 and
        // 2, or second derivatives 0 and 18 at 0 and 3. The last formula therefore equals x^3 on
        // its piece. The least-squares points lie on 1 + 2x, and the answer 1 is the degree.
        const char* expectedTail;
    } cases[] = {
        {"0 1 2\n0 1 8\n",
         {"spline-slopes-d1", "--answer", "0", "--answer", "12", "--answer", "no"},
         "    S2(x)=1*(x-2)^2*(1+2*(x-1))+8*(x-1)^2*(1+2*(2-x))+3*(x-2)^2*(x-1)+12*(x-1)^2*(x-2)\r\n"},
        {"0 1 2 3\n0 1 8 27\n",
         {"cTBRTRankTwo", "--answer", "0", "--answer", "18", "--answer", "no"},
         "    S3(x)=2*(3-x)^3+3*(x-2)^3+6*(3-x)+24*(x-2)\r\n"},
        {"0 1 2 3\n1 3 5 7\n", {"least-squares", "--answer", "1", "--answer", "no"}, " y= 1+2*x^1"},
    };
    for (const auto& c : cases) {
        // Writes each table to the same path, which the arguments already name.
        scratch.File("t.txt", c.table);
        std::vector<std::string> args{"run", "--input", path};
        args.insert(args.end(), c.arguments.begin(), c.arguments.end());
        const test::CliOutcome outcome = test::RunCli(args);
        EXPECT_EQ(outcome.status, 0) << test::Joined(c.arguments);
        const std::string tail = c.expectedTail;
        // ASSERT is needed here: if the output were shorter than the tail, the unsigned
        // subtraction below would wrap around and substr would throw.
        ASSERT_GE(outcome.out.size(), tail.size()) << test::Joined(c.arguments);
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail) << test::Joined(c.arguments);
    }
    scratch.File("t.txt", "0 1\n0 1\n");
    // Two points are refused by this spline method, which ends with status 1 before any scripted
    // answer is needed.
    EXPECT_EQ(test::RunCli({"run", "--input", path, "spline-moments-d1"}).status, 1);
}

}  // namespace
}  // namespace korvane
