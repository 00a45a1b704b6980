/*
 * Runs the four spline commands through a scripted dialogue and checks their texts, their refusals
 * and the curves they file. A command reads the table from the input text, asks for the left and
 * the right end value, writes one formula per interval and ends with the plot question. Answering
 * yes files the formulas, which the numeric tests evaluate or turn back into cubic coefficients.
 * The commands share one table, so most tests run the same check over all of them and vary only
 * the kind of end value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "methods/expected_texts.h"
#include "methods/method_texts.h"
#include "methods/methods.h"
#include "methods/scripted_context.h"
#include "support/spline_helpers.h"

namespace korvane {
namespace {

using namespace test;

// Tells what the two typed end values mean: first derivatives or second derivatives at the first
// and last node.
enum class Ends { Slopes, Curvatures };

struct Command {
    const char* name;
    void (*run)(RunContext&);
    Ends ends;
};

// The order matters: tests pick commands by index, and one loops over the first three because only
// the last command needs four nodes.
const Command kCommands[] = {
    {"cTBRORankOne", RunSplineSlopesD1, Ends::Slopes},
    {"cTBRORankTwo", RunSplineSlopesD2, Ends::Curvatures},
    {"cTBRTRankOne", RunSplineMomentsD1, Ends::Slopes},
    {"cTBRTRankTwo", RunSplineMomentsD2, Ends::Curvatures},
};

std::string Heading(Ends ends) {
    return std::string(ends == Ends::Slopes ? expected::kHeadingD1 : expected::kHeadingD2);
}

// Expects the line that repeats both end values. They are passed as text in the form the command
// prints, which need not be the form typed.
std::string EndEcho(Ends ends, const std::string& left, const std::string& right) {
    return std::string(ends == Ends::Slopes ? expected::kEchoD1 : expected::kEchoD2) + left +
           std::string(expected::kEndValueJoin) + right + kCrLf;
}

// Expects the lines for one interval: its two nodes, then the numbered formula. Numbering starts
// at 1, so piece i lies between nodes i-1 and i.
std::string PieceBlock(int i, const std::string& a, const std::string& b, const std::string& piece) {
    return kCrLf + std::string(expected::kIntervalOpen) + a + std::string(expected::kIntervalComma) + b +
           std::string(expected::kIntervalClose) + kCrLf + std::string(expected::kPieceOpen) +
           std::to_string(i) + std::string(expected::kPieceEquals) + piece + kCrLf;
}

// The worked examples: x^3 through its nodes, with its true end values.
TEST(SplineCommands, CubeTablesGiveTheWorkedPiecesAsWholeTexts) {
    // In the slope form the coefficients are node values and slopes: on the second piece 1 and 8
    // are the values of x^3, 3 and 12 its slopes at 1 and 2. In the moment form they are second
    // derivatives divided by 6, here 6/6 = 1 and 12/6 = 2, followed by the values less those, 1-1
    // = 0 and 8-2 = 6. At x = 2 both slope and curvature of x^3 are 12, so the first two commands
    // give the same pieces from the same answers.
    const struct {
        const Command& command;
        std::vector<double> x, y;
        const char *left, *right;
        std::vector<std::string> pieces;
    } cases[] = {
        {kCommands[0],
         {0, 1, 2},
         {0, 1, 8},
         "0",
         "12",
         {"0*(x-1)^2*(1+2*(x-0))+1*(x-0)^2*(1+2*(1-x))+0*(x-1)^2*(x-0)+3*(x-0)^2*(x-1)",
          "1*(x-2)^2*(1+2*(x-1))+8*(x-1)^2*(1+2*(2-x))+3*(x-2)^2*(x-1)+12*(x-1)^2*(x-2)"}},
        {kCommands[1],
         {0, 1, 2},
         {0, 1, 8},
         "0",
         "12",
         {"0*(x-1)^2*(1+2*(x-0))+1*(x-0)^2*(1+2*(1-x))+0*(x-1)^2*(x-0)+3*(x-0)^2*(x-1)",
          "1*(x-2)^2*(1+2*(x-1))+8*(x-1)^2*(1+2*(2-x))+3*(x-2)^2*(x-1)+12*(x-1)^2*(x-2)"}},
        {kCommands[2],
         {0, 1, 2},
         {0, 1, 8},
         "0",
         "12",
         {"0*(1-x)^3+1*(x-0)^3+0*(1-x)+0*(x-0)", "1*(2-x)^3+2*(x-1)^3+0*(2-x)+6*(x-1)"}},
        {kCommands[3],
         {0, 1, 2, 3},
         {0, 1, 8, 27},
         "0",
         "18",
         {"0*(1-x)^3+1*(x-0)^3+0*(1-x)+0*(x-0)", "1*(2-x)^3+2*(x-1)^3+0*(2-x)+6*(x-1)",
          "2*(3-x)^3+3*(x-2)^3+6*(3-x)+24*(x-2)"}},
    };
    for (const auto& c : cases) {
        ScriptedContext run(TableInput(c.x, c.y), {c.left, c.right, "no"});
        c.command.run(run);
        // The expected text is put together in the order the command writes it and compared whole,
        // so a missing line break or an extra line fails too.
        std::string expected = Echo(c.x, c.y) + kCrLf + Heading(c.command.ends) + kCrLf +
                               EndEcho(c.command.ends, c.left, c.right);
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            expected += PieceBlock(static_cast<int>(i + 1), FormatNumber(c.x[i]), FormatNumber(c.x[i + 1]),
                                   c.pieces[i]);
        EXPECT_EQ(run.ResultText(), expected) << c.command.name;

        const auto& boxes = run.Transcript();
        ASSERT_EQ(boxes.size(), 3u) << c.command.name;
        const bool slopes = c.command.ends == Ends::Slopes;
        EXPECT_EQ(boxes[0].prompt, slopes ? expected::kLeftPromptD1 : expected::kLeftPromptD2);
        EXPECT_EQ(boxes[1].prompt, slopes ? expected::kRightPromptD1 : expected::kRightPromptD2);
        for (int i : {0, 1}) {
            EXPECT_EQ(boxes[i].kind, BoxKind::Input);
            EXPECT_EQ(boxes[i].title, expected::kEndValueTitle);
            // The proposed end values differ: 0 on the left, 1 on the right.
            EXPECT_EQ(boxes[i].defaultAnswer, i == 0 ? "0" : "1");
        }
        EXPECT_EQ(boxes[2].kind, BoxKind::Question);
        EXPECT_EQ(boxes[2].prompt, expected::kPlotQuestion);
        EXPECT_EQ(boxes[2].title, expected::kPlotTitle);
        EXPECT_FALSE(run.FiledPlot().has_value());
    }
}

// A cubic with all four terms, so that an error in any power shows. The next two functions are its
// first and second derivatives and supply the true end values.
double Cube(double x) {
    return x * x * x - 2 * x * x + 3 * x - 1;
}
double CubeSlope(double x) {
    return 3 * x * x - 4 * x + 3;
}
double CubeCurvature(double x) {
    return 6 * x - 4;
}

// Given the true end values, every variant reproduces a cubic exactly, also on uneven and falling
// nodes; the plot request carries the nodes and pieces.
TEST(SplineCommands, TrueEndValuesReproduceACubic) {
    // The second set falls, so the intervals have negative lengths and the formulas must hold with
    // a > b.
    const std::vector<std::vector<double>> nodeSets = {{-2, -0.5, 0, 1.25, 3, 4}, {4, 2.5, 1, 0, -1, -2}};
    for (const auto& command : kCommands) {
        for (const auto& x : nodeSets) {
            std::vector<double> y;
            for (double v : x)
                y.push_back(Cube(v));
            // Picks the derivative the command asks for. At x = -2 this is the slope 23 or the
            // curvature -16.
            auto end = command.ends == Ends::Slopes ? CubeSlope : CubeCurvature;
            ScriptedContext run(TableInput(x, y),
                                {FormatNumber(end(x.front())), FormatNumber(end(x.back())), "yes"});
            command.run(run);
            ASSERT_TRUE(run.FiledPlot().has_value()) << command.name;
            const PlotRequest& plot = *run.FiledPlot();
            EXPECT_EQ(plot.Mode, PlotMode::Pieces);
            EXPECT_EQ(plot.Nodes, BoundedArray<double>(0, x));
            ASSERT_EQ(plot.Pieces.Lower(), 1);
            // Six nodes make five pieces, numbered from 1, while the nodes are numbered from 0.
            ASSERT_EQ(plot.Pieces.Upper(), static_cast<int>(x.size()) - 1);
            for (int i = 1; i < static_cast<int>(x.size()); ++i) {
                const double a = x[i - 1], b = x[i];
                // Five points on each piece are one more than a cubic needs to be fixed, and both
                // ends are among them.
                for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
                    const double at = a + t * (b - a);
                    // The tolerance grows with the size of the value, so large results are held to
                    // a relative error.
                    EXPECT_NEAR(Evaluate(plot.Pieces.At(i), at), Cube(at), 1e-9 * (1 + std::abs(Cube(at))))
                        << command.name << " piece " << i << " at " << at;
                }
            }
        }
    }
}

// On data that no cubic fits, neighbouring pieces meet with equal value, slope and curvature, each
// piece passes through its nodes, and the first and last piece keep the given end values.
TEST(SplineCommands, PiecesJoinSmoothlyAndKeepTheEndConditions) {
    const std::vector<double> x = {0, 0.7, 1.5, 2, 3.2, 4};
    const std::vector<double> y = {1, -2, 0.5, 3, 2, -1};
    const double left = -1.5, right = 2.5;
    for (const auto& command : kCommands) {
        ScriptedContext run(TableInput(x, y), {FormatNumber(left), FormatNumber(right), "yes"});
        command.run(run);
        ASSERT_TRUE(run.FiledPlot().has_value()) << command.name;
        const auto& pieces = run.FiledPlot()->Pieces;
        std::vector<Cubic> cubic;
        for (int i = 1; i < static_cast<int>(x.size()); ++i)
            cubic.push_back(CubicOfPiece(pieces.At(i), x[i - 1], x[i]));
        for (std::size_t i = 0; i < cubic.size(); ++i) {
            EXPECT_NEAR(cubic[i].Value(x[i]), y[i], 1e-9) << command.name;
            EXPECT_NEAR(cubic[i].Value(x[i + 1]), y[i + 1], 1e-9) << command.name;
        }
        // Only inner nodes are joints: five pieces meet at four of them. The tolerance widens from
        // 1e-9 for values to 1e-7 for slopes and 1e-6 for curvatures, as each derivative enlarges
        // the rounding errors.
        for (std::size_t i = 0; i + 1 < cubic.size(); ++i) {
            const double node = x[i + 1];
            EXPECT_NEAR(cubic[i].Slope(node), cubic[i + 1].Slope(node), 1e-7)
                << command.name << " node " << i + 1;
            EXPECT_NEAR(cubic[i].Curvature(node), cubic[i + 1].Curvature(node), 1e-6)
                << command.name << " node " << i + 1;
        }
        const bool slopes = command.ends == Ends::Slopes;
        EXPECT_NEAR(slopes ? cubic.front().Slope(x.front()) : cubic.front().Curvature(x.front()), left, 1e-6)
            << command.name;
        EXPECT_NEAR(slopes ? cubic.back().Slope(x.back()) : cubic.back().Curvature(x.back()), right, 1e-6)
            << command.name;
    }
}

// The last command needs four pairs and has its own message; the others need three. Rows of
// unequal length and an empty input get the same message as too few nodes.
TEST(SplineCommands, TooFewOrUnpairedNodesAreRefusedWithTheCommandsMessage) {
    const struct {
        const Command& command;
        const char* input;
        std::string_view message;
    } cases[] = {
        {kCommands[0], "0 1\r\n0 1", expected::kTooFewPairs},
        {kCommands[1], "0 1 2\r\n0 1", expected::kTooFewPairs},
        {kCommands[2], "0 1\r\n0 1", expected::kTooFewPairs},
        {kCommands[2], "0 1 2", expected::kTooFewPairs},
        {kCommands[3], "0 1 2\r\n0 1 8", expected::kTooFewData},
        {kCommands[3], "0 1 2 3\r\n0 1 8", expected::kTooFewData},
        {kCommands[0], "", expected::kTooFewPairs},
    };
    for (const auto& c : cases) {
        // No answers are scripted, and the single box counted below shows that no end value was
        // asked for.
        ScriptedContext run(c.input);
        run.SetResultText("earlier result");
        c.command.run(run);
        EXPECT_EQ(run.ResultText(), "") << c.command.name << " " << c.input;
        ASSERT_EQ(run.Transcript().size(), 1u) << c.command.name << " " << c.input;
        EXPECT_EQ(run.Transcript()[0].kind, BoxKind::Message);
        EXPECT_EQ(run.Transcript()[0].prompt, c.message);
        EXPECT_EQ(run.Transcript()[0].title, expected::kApplicationTitle);
    }
    // The three nodes that the last variant refuses are enough for the others.
    for (int i = 0; i < 3; ++i) {
        ScriptedContext run("0 1 2\r\n0 1 8", {"0", "12", "no"});
        kCommands[i].run(run);
        // Three boxes, two end values and the plot question, mean that the table was accepted.
        EXPECT_EQ(run.Transcript().size(), 3u) << kCommands[i].name;
    }
}

TEST(SplineCommands, CancelInEitherEndValueBoxLeavesTheOpeningAndAsksNoMore) {
    const std::vector<double> x = {0, 1, 2, 3}, y = {0, 1, 8, 27};
    for (const auto& command : kCommands) {
        // With 0 the first box is cancelled; with 1 the left value 5 is typed and the second box
        // is cancelled.
        for (std::size_t typedBefore : {0u, 1u}) {
            std::vector<ScriptedAnswer> answers;
            if (typedBefore) answers.push_back(ScriptedAnswer::Typed("5"));
            answers.push_back(ScriptedAnswer::Cancel());
            answers.push_back(ScriptedAnswer::Typed("yes"));
            ScriptedContext run(TableInput(x, y), answers);
            command.run(run);
            // The text stops after the heading in both cases, so a left value already typed is not
            // echoed alone.
            EXPECT_EQ(run.ResultText(), Echo(x, y) + kCrLf + Heading(command.ends) + kCrLf) << command.name;
            EXPECT_EQ(run.Transcript().size(), typedBefore + 1) << command.name;
            // The unused "yes" proves that the plot question never came.
            EXPECT_EQ(run.AnswersLeft(), 1u) << command.name;
        }
    }
}

// End values are read as the number their text begins with; only the empty text stops.
TEST(SplineCommands, EndValueAnswersReadTheirLeadingNumber) {
    // Two blanks are not the empty text, so they count as 0 and the command goes on. The echo
    // shows the number as read: "1e1" comes back as 10 and "-2.5x" as -2.5.
    const struct {
        const char* answer;
        const char* echoed;
    } cases[] = {{"1e1", "10"}, {"  ", "0"}, {"abc", "0"}, {"-2.5x", "-2.5"}};
    for (const auto& c : cases) {
        ScriptedContext run("0 1 2\r\n0 1 8", {c.answer, c.answer, "no"});
        RunSplineSlopesD1(run);
        EXPECT_NE(run.ResultText().find(EndEcho(Ends::Slopes, c.echoed, c.echoed)), std::string::npos)
            << c.answer;
        EXPECT_EQ(run.Transcript().size(), 3u) << c.answer;
    }
}

TEST(SplineCommands, FallingAndNegativeNodesKeepTheirOrderAndFoldTheirSigns) {
    ScriptedContext run("2 1 -2\r\n8 1 -8", {"12", "12", "no"});
    RunSplineSlopesD1(run);
    const std::string& text = run.ResultText();
    // The interval keeps the order of the table, 2 before 1, and is not turned round.
    EXPECT_NE(text.find(std::string(expected::kIntervalOpen) + "2" + std::string(expected::kIntervalComma) +
                        "1" + std::string(expected::kIntervalClose)),
              std::string::npos);
    // Subtracting the node -2 must be written as x+2. Without folding the text would contain "--",
    // one of the pairs excluded below.
    EXPECT_NE(text.find("(x+2)"), std::string::npos);
    for (const char* doubled : {"+-", "-+", "--", "++"})
        EXPECT_EQ(text.find(doubled), std::string::npos) << doubled;
}

// Equal nodes divide by zero and nodes that turn back make pieces overlap: both are refused before
// any end value is asked, with the message of each fault (duplicates first).
TEST(SplineCommands, RepeatedAndTurningNodesAreRefused) {
    // All tables have four nodes, so the last command's minimum is met and cannot hide the fault.
    // 0 1 0 2 both repeats a node and turns back, and the duplicate message wins.
    const struct {
        const char* input;
        std::string_view message;
    } cases[] = {
        {"0 1 1 2\r\n0 1 1 4", expected::kDuplicateNodes},
        {"0 1 0 2\r\n0 1 0 4", expected::kDuplicateNodes},
        {"0 2 1 3\r\n0 1 0 4", expected::kNodesNotMonotone},
        {"3 2 2.5 0\r\n0 1 0 4", expected::kNodesNotMonotone},
    };
    for (const auto& command : kCommands) {
        for (const auto& c : cases) {
            ScriptedContext run(c.input, {"0", "0", "yes"});
            command.run(run);
            EXPECT_EQ(run.ResultText(), "") << command.name << " " << c.input;
            EXPECT_TRUE(run.Refused()) << command.name << " " << c.input;
            ASSERT_EQ(run.Transcript().size(), 1u) << command.name << " " << c.input;
            EXPECT_EQ(run.Transcript()[0].prompt, c.message) << command.name << " " << c.input;
            EXPECT_EQ(run.Transcript()[0].title, expected::kApplicationTitle);
        }
    }
}

// A long table (8000 nodes, a text far beyond 32 767 characters) is taken whole by every command.
TEST(SplineCommands, LongTablesGiveAPieceForEveryInterval) {
    std::vector<double> x, y;
    for (int i = 0; i < 8000; ++i) {
        // Multiples of 0.125 are exact in a double, so the nodes are evenly spaced without
        // rounding errors.
        x.push_back(i * 0.125);
        y.push_back(std::sin(i * 0.125));
    }
    for (const auto& command : kCommands) {
        ScriptedContext run(TableInput(x, y), {"1", "1", "yes"});
        command.run(run);
        ASSERT_TRUE(run.FiledPlot().has_value()) << command.name;
        // 8000 nodes enclose 7999 intervals. The search for the last heading then shows that the
        // text was not cut off before its final piece.
        EXPECT_EQ(run.FiledPlot()->Pieces.Upper(), 7999) << command.name;
        EXPECT_NE(run.ResultText().find("    S7999(x)="), std::string::npos) << command.name;
    }
}

}  // namespace
}  // namespace korvane
