/*
 * Checks the dialogue of a method run: a ScriptedContext answers the boxes from a list and records
 * them, and the tests compare that record, the result text and the filed plot with what is
 * expected. Evaluation and plotting are run by two routes, from the formula text and from a
 * PreparedFormula, which must leave the same traces. Other tests cover the table checks that
 * decide whether a result is opened, the number helpers and the registry that finds methods by
 * name. Answers are used up in order, so a script must follow the order of the boxes that take
 * one.
 */
#include "methods/protocol.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "methods/expected_texts.h"
#include "methods/registry.h"
#include "support/run_helpers.h"

namespace korvane {
namespace {

using test::A;
using test::Cancel;

TEST(ScriptedContext, ConsumesAnswersInOrderAndRecordsEveryBox) {
    // Three answers serve six boxes: the Ok message takes none, and the last two boxes find the
    // list empty.
    ScriptedContext run("", {A("2"), A("YES"), A("maybe")});
    EXPECT_EQ(run.InputBox("p", "t", "1"), "2");
    // An Ok box must leave the script alone; if it took an answer, the next question would get
    // "maybe" instead of "YES".
    EXPECT_EQ(run.MessageBox("m", "t2", MessageButtons::Ok, MessageIcon::None), MessageAnswer::Ok);
    EXPECT_EQ(run.MessageBox("q", "t3", MessageButtons::YesNo, MessageIcon::Question), MessageAnswer::Yes);
    // The text "maybe" counts as No, and the last field of its record is true to tell it from a
    // real "no".
    EXPECT_EQ(run.MessageBox("q2", "t4", MessageButtons::YesNo, MessageIcon::None), MessageAnswer::No);
    EXPECT_EQ(run.InputBox("p2", "t5", "0"), "");  // answers ran out: Cancel
    EXPECT_EQ(run.MessageBox("q3", "t6", MessageButtons::YesNo, MessageIcon::None), MessageAnswer::No);
    EXPECT_EQ(run.AnswersLeft(), 0u);

    const auto& boxes = run.Transcript();
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0], (BoxRecord{BoxKind::Input, "p", "t", "1", "2", false, false}));
    EXPECT_EQ(boxes[1], (BoxRecord{BoxKind::Message, "m", "t2", "", "ok", false, false}));
    EXPECT_EQ(boxes[2], (BoxRecord{BoxKind::Question, "q", "t3", "", "yes", false, false}));
    EXPECT_EQ(boxes[3], (BoxRecord{BoxKind::Question, "q2", "t4", "", "no", false, true}));
    // With the script used up, an input box is recorded as cancelled, while the question after it
    // is recorded as a plain "no".
    EXPECT_EQ(boxes[4], (BoxRecord{BoxKind::Input, "p2", "t5", "0", "", true, false}));
    EXPECT_EQ(boxes[5], (BoxRecord{BoxKind::Question, "q3", "t6", "", "no", false, false}));
}

TEST(ScriptedContext, CancelAnswersAnInputBoxWithTheEmptyTextAndAQuestionWithNo) {
    ScriptedContext run("", {Cancel(), Cancel()});
    EXPECT_EQ(run.InputBox("p", "t", "1"), "");
    EXPECT_TRUE(run.Transcript()[0].cancelled);
    EXPECT_EQ(run.MessageBox("q", "t", MessageButtons::YesNo, MessageIcon::None), MessageAnswer::No);
}

TEST(AskEvaluate, ReadsTheAnswerAsTheNumberAtItsStart) {
    // Blanks inside the number are skipped, so "1 2" is 12; reading stops at the first character
    // that does not fit, so "1/3" is 1; text without a number at its start is 0. A blank answer is
    // empty once trimmed and, like Cancel, gives no value.
    const struct {
        ScriptedAnswer answer;
        bool evaluated;
        double x;
    } cases[] = {
        {A("2"), true, 2},   {A("  1.5  "), true, 1.5}, {A("1 2"), true, 12},
        {A("1/3"), true, 1}, {A("pi"), true, 0},        {A("abc"), true, 0},
        {A(""), false, 0},   {A("   "), false, 0},      {Cancel(), false, 0},
    };
    for (const auto& c : cases) {
        ScriptedContext run("", {c.answer});
        std::string formula = "x*x";
        const auto point = AskEvaluate(run, formula);
        ASSERT_EQ(point.has_value(), c.evaluated) << run.Transcript()[0].answer;
        if (point) {
            EXPECT_EQ(point->x, c.x);
            EXPECT_EQ(point->value, c.x * c.x);
        }
        // Even an answer such as "abc" brings up no second box: it is evaluated at 0 without a
        // complaint.
        EXPECT_EQ(run.Transcript().size(), 1u);
        EXPECT_EQ(run.Transcript()[0].prompt, test::StandardPrompt());
        EXPECT_EQ(run.Transcript()[0].title, expected::kApplicationTitle);
        EXPECT_EQ(run.Transcript()[0].defaultAnswer, "1");
    }
}

TEST(AskEvaluate, AnUntrimmedAnswerOfBlanksEvaluatesAtZero) {
    ScriptedContext run("", {A("   ")});
    std::string formula = "x+3";
    EvaluationPrompt prompt;
    // Without trimming the three blanks are not an empty answer, so they go on to be read as the
    // number 0, and x+3 gives 3.
    prompt.trimAnswer = false;
    const auto point = AskEvaluate(run, formula, prompt);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->x, 0);
    EXPECT_EQ(point->value, 3);
}

TEST(AskEvaluate, AFormulaTheEvaluatorCannotReadGetsTheFaultyFormulaMessageInsteadOfAValue) {
    for (const char* formula : {"", "Infinity*(x-1)", "1+abc"}) {
        ScriptedContext run("", {A("2")});
        std::string f = formula;
        EXPECT_FALSE(AskEvaluate(run, f)) << formula;
        // The question for x comes first and the message second, so the user has already given an
        // x when the fault is reported.
        ASSERT_EQ(run.Transcript().size(), 2u) << formula;
        EXPECT_EQ(run.Transcript()[1].kind, BoxKind::Message);
        EXPECT_EQ(run.Transcript()[1].prompt, expected::kFaultyFormula);
        EXPECT_EQ(run.Transcript()[1].title, expected::kApplicationTitle);
    }
}

// The plot after an evaluation gets the text the plain route leaves: canonical once an x was given,
// as printed when the box was cancelled; and the program it asked for.
TEST(AskPlot, APreparedFormulaFilesTheTextOfThePlainRoute) {
    const std::string printed = "0.5*(x-2)*(x-3)+-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)";
    // An ordinary x, one beyond the range of a double, and no x at all.
    for (const ScriptedAnswer& answer : {A("2.5"), A("1e999"), Cancel()}) {
        ScriptedContext plain("", {answer, A("yes")}), shared("", {answer, A("yes")});
        std::string plainText = printed;
        // This call may rewrite plainText, and AskPlot then files whatever it left there, so the
        // two calls must stay in this order.
        AskEvaluate(plain, plainText);
        AskPlot(plain, plainText, 1, 3);
        // The lambda refers to printed, which must therefore outlive prepared. The empty braces
        // mean there are no printed values, so the value has to come from the compiled program.
        PreparedFormula prepared{{}, [&printed] { return CompileFormula(printed); }};
        AskEvaluate(shared, prepared);
        // The prepared route passes the printed text unchanged; what the evaluation noted in
        // prepared decides which text is filed.
        AskPlot(shared, printed, 1, 3, prepared);
        ASSERT_TRUE(plain.FiledPlot() && shared.FiledPlot());
        EXPECT_EQ(shared.FiledPlot()->Formula, plain.FiledPlot()->Formula) << answer.text.value_or("cancel");
        // The program is there after a cancelled box as well, when no evaluation has asked for it.
        ASSERT_TRUE(shared.FiledPlot()->Compiled);
        std::string canonical = printed;
        NormaliseFormula(canonical);
        EXPECT_EQ(shared.FiledPlot()->Compiled->Canonical(), canonical);
    }
}

// The evaluation with the formula the check prepared answers exactly as the one that reads it anew:
// the same boxes, value bits and formula text afterwards, also where the value comes from the
// printed numbers (the first formula's).
TEST(AskEvaluate, APreparedFormulaGivesTheSameBoxesValuesAndText) {
    // The empty text, the Infinity and the abc formulas are ones the evaluator cannot read. The
    // last one overflows for some answers only: at 2.5 it is -7.5E+307, at 0 it would be 3E+308,
    // above the largest double.
    const char* formulas[] = {"0.5*(x-2)*(x-3)-4*(x-1)*(x-3)+4.5*(x-1)*(x-2)",
                              "3-2*X",
                              "",
                              "Infinity*(x-1)",
                              "1+abc",
                              "1E+308*(x-1)*(x-3)"};
    // "-0" tests the sign of zero, "abc" reads as 0, and "1e400" is too large for a double.
    const char* answers[] = {"2.5", "-0", "abc", "1e400", "3"};
    // These nodes and the coefficients below must spell the first formula: term i leaves out the
    // factor of node i, so 0.5 at index 0 stands for 0.5*(x-2)*(x-3).
    const double nodes[] = {1, 2, 3};
    ProductForm first(ProductForm::Factors::AllBut, nodes);
    for (const auto& [c, i] : {std::pair{0.5, 0}, {-4.0, 1}, {4.5, 2}}) {
        first.AddTerm(c, static_cast<std::size_t>(i));
    }
    for (const char* formula : formulas) {
        // This compares pointers, not text, which works because formula is taken from the same
        // array. The other formulas get empty PrintedValues, since the product form describes the
        // first one alone.
        PreparedFormula prepared{formula == formulas[0] ? PrintedValuesOf(first) : PrintedValues{},
                                 [formula] { return CompileFormula(formula); }};
        for (const char* answer : answers) {
            ScriptedContext plain("", {A(answer)}), shared("", {A(answer)});
            std::string plainText = formula, sharedText = formula;
            const auto a = AskEvaluate(plain, plainText);
            // One prepared formula serves all the answers, so the flag is cleared each time;
            // otherwise a value left by an earlier answer could hide a missing update.
            prepared.canonical = false;
            const auto b = AskEvaluate(shared, prepared);
            ASSERT_EQ(a.has_value(), b.has_value()) << formula << " at " << answer;
            if (a) {
                // Compared as bits so that 0.0 and -0.0 count as different.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(a->value), std::bit_cast<std::uint64_t>(b->value))
                    << formula << " at " << answer;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(a->x), std::bit_cast<std::uint64_t>(b->x));
            }
            EXPECT_EQ(plain.Transcript(), shared.Transcript()) << formula << " at " << answer;
            // The prepared route never touches sharedText. If the flag is set, the plain route
            // must have left the canonical text; if not, it must have left the formula as it was.
            EXPECT_EQ(plainText, prepared.canonical ? prepared.program()->Canonical() : sharedText)
                << formula << " at " << answer;
        }
        ScriptedContext cancelled("", {Cancel()});
        std::string text = formula;
        // Cleared again, so that the check below shows what the cancelled box did and not the last
        // answer of the loop.
        prepared.canonical = false;
        EXPECT_FALSE(AskEvaluate(cancelled, prepared));
        EXPECT_FALSE(prepared.canonical) << "a cancelled box leaves the printed text";
    }
}

TEST(AskEvaluate, NormalisesTheFormulaInPlace) {
    ScriptedContext run("", {A("1")});
    std::string formula = "3-2*X";
    AskEvaluate(run, formula);
    // The expected text comes from NormaliseFormula itself, so this test does not fix how the
    // canonical form is spelled.
    std::string expected = "3-2*X";
    NormaliseFormula(expected);
    EXPECT_EQ(formula, expected);
}

TEST(AskPlot, FilesAModeOneRequestOnYesOnly) {
    ScriptedContext no("", {A("no")});
    // Filled in beforehand, so that a request changed in spite of the "no" would be noticed.
    no.Plot().Formula = "old";
    EXPECT_FALSE(AskPlot(no, "x^2", 3, 1));
    EXPECT_EQ(no.Plot().Formula, "old");
    EXPECT_EQ(no.PlotWindowShown(), 0);

    ScriptedContext yes("", {A("yes")});
    yes.Plot().Nodes = BoundedArray<double>(0, {9});
    EXPECT_TRUE(AskPlot(yes, "x^2", 3, 1));
    ASSERT_TRUE(yes.FiledPlot());
    EXPECT_EQ(yes.FiledPlot()->Formula, "x^2");
    // The ends stay in the order given, 3 before 1; they are not sorted.
    EXPECT_EQ(yes.FiledPlot()->XStart, 3);
    EXPECT_EQ(yes.FiledPlot()->XEnd, 1);
    EXPECT_EQ(yes.FiledPlot()->Mode, PlotMode::Formula);
    EXPECT_EQ(yes.FiledPlot()->Nodes, BoundedArray<double>(0, {9}));  // other modes' fields untouched
    EXPECT_EQ(yes.PlotWindowShown(), 1);
    EXPECT_EQ(yes.Transcript()[0], (BoxRecord{BoxKind::Question, std::string(expected::kPlotQuestion),
                                              std::string(expected::kPlotTitle), "", "yes", false, false}));
}

TEST(AskPlotPieces, CopiesNodesAndPiecesWithTheirBounds) {
    ScriptedContext run("", {A("yes")});
    run.Plot().Formula = "kept";
    // The nodes are numbered from 0 and the pieces from 1, so three nodes have bounds 0 to 2, two
    // pieces have bounds 1 to 2, and At(2) is "b".
    EXPECT_TRUE(AskPlotPieces(run, {0, 1, 2}, BoundedArray<std::string>(1, {"a", "b"}), PlotMode::Pieces));
    const PlotRequest& filed = *run.FiledPlot();
    EXPECT_EQ(filed.Mode, PlotMode::Pieces);
    // A plot of pieces leaves the formula of an earlier request in place.
    EXPECT_EQ(filed.Formula, "kept");
    EXPECT_EQ(filed.Nodes.Lower(), 0);
    EXPECT_EQ(filed.Nodes.Upper(), 2);
    EXPECT_EQ(filed.Pieces.Lower(), 1);
    EXPECT_EQ(filed.Pieces.At(2), "b");
}

TEST(RefuseTable, ShowsTheMessageEmptiesTheResultAndReportsTheRefusal) {
    ScriptedContext run("", {});
    // Without an earlier text the emptying below could not be seen.
    run.SetResultText("earlier result");
    RefuseTable(run, expected::kTableMismatch);
    EXPECT_EQ(run.ResultText(), "");
    EXPECT_TRUE(run.Refused());
    EXPECT_EQ(run.Transcript()[0],
              (BoxRecord{BoxKind::Message, std::string(expected::kTableMismatch),
                         std::string(expected::kApplicationTitle), "", "ok", false, false}));
}

TEST(TableShapeAccepted, NeedsEqualRowsTheMinimumOfNodesAndNoRowBeyondTheLimit) {
    const auto table = [](std::vector<double> x, std::vector<double> y, std::vector<double> dy = {},
                          bool beyondLimits = false) {
        FunctionTable t;
        t.x = std::move(x);
        t.y = std::move(y);
        t.dy = std::move(dy);
        t.beyondLimits = beyondLimits;
        return t;
    };
    // A derivative row counts only for a method that reads it: two nodes with one derivative pass
    // as NodesAndValues and fail as WithDerivatives. The limit flag refuses a table even when its
    // rows match.
    const struct {
        const char* name;
        FunctionTable table;
        std::size_t minimum;
        TableRows rows;
        bool accepted;
    } cases[] = {
        {"exactly the minimum", table({1, 2}, {3, 4}), 2, TableRows::NodesAndValues, true},
        {"one node short", table({1, 2}, {3, 4}), 3, TableRows::NodesAndValues, false},
        {"a value short", table({1, 2, 3}, {3, 4}), 2, TableRows::NodesAndValues, false},
        {"a value too many", table({1, 2}, {3, 4, 5}), 2, TableRows::NodesAndValues, false},
        {"no rows at all", table({}, {}), 2, TableRows::NodesAndValues, false},
        {"a row beyond the limit", table({1, 2}, {3, 4}, {}, true), 2, TableRows::NodesAndValues, false},
        {"a derivative row it does not read", table({1, 2}, {3, 4}, {5}), 2, TableRows::NodesAndValues, true},
        {"derivatives for every node", table({1, 2}, {3, 4}, {5, 6}), 2, TableRows::WithDerivatives, true},
        {"a derivative short", table({1, 2}, {3, 4}, {5}), 2, TableRows::WithDerivatives, false},
        {"no derivative row", table({1, 2}, {3, 4}), 2, TableRows::WithDerivatives, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableShapeAccepted(c.table, c.minimum, c.rows), c.accepted) << c.name;
}

// The preamble checks the rules in their order (the first that fails gives its message) and opens the
// result only for an accepted table.
TEST(OpenMethodRun, RefusesByTheFirstRuleThatFailsAndOpensAnAcceptedTable) {
    // An empty text means no objection. Reading x[0] needs at least one node, which holds because
    // the method's own refusal is asked after the shape has been accepted.
    const auto refuseFirstNodeZero = [](const FunctionTable& t) -> std::string_view {
        return t.x[0] == 0 ? "own refusal" : "";
    };
    const auto tailed = [](const FunctionTable& t) { return t.echo + "tail"; };
    // Rules not named in a case keep their defaults: two nodes are then refused and three
    // accepted, and equal nodes are refused. The row 1 3 1 breaks two rules at once, so its
    // message shows that equal nodes are checked before direction. In the reader case the input
    // "x" is no table, so acceptance proves that the given reader was used.
    const struct {
        const char* name;
        const char* input;
        TableRules rules;
        std::string_view refusal;  // empty: accepted
    } cases[] = {
        {"too few nodes: the shape refusal", "1 2\r\n3 4", {}, expected::kTableMismatch},
        {"unpaired rows, the rules' own shape text", "1 2 3\r\n3 4", {.shapeRefusal = "shape"}, "shape"},
        {"derivative row missing",
         "1 2 3\r\n3 4 5",
         {.rows = TableRows::WithDerivatives},
         expected::kTableMismatch},
        {"more nodes than allowed", "1 2 3 4\r\n1 1 1 1", {.maximumNodes = 3}, expected::kTooManyNodes},
        {"equal nodes before nodes that turn back",
         "1 3 1\r\n1 1 1",
         {.monotoneNodes = true},
         expected::kDuplicateNodes},
        {"equal nodes allowed", "1 3 1\r\n1 1 1", {.distinctNodes = false}, ""},
        {"nodes that turn back", "1 3 2\r\n1 1 1", {.monotoneNodes = true}, expected::kNodesNotMonotone},
        {"uneven steps", "1 2 4\r\n1 1 1", {.equidistantNodes = true}, expected::kNotEquidistant},
        {"the method's own refusal last", "0 1 2\r\n1 1 1", {.refusal = refuseFirstNodeZero}, "own refusal"},
        {"accepted by every rule",
         "1 2 3\r\n1 1 1",
         {.maximumNodes = 3, .monotoneNodes = true, .equidistantNodes = true, .refusal = refuseFirstNodeZero},
         ""},
        {"the method's reader",
         "x",
         {.read = [](std::string_view) { return ReadFunctionTable("5 6 7\r\n1 1 1"); }},
         ""},
    };
    for (const auto& c : cases) {
        // Each case runs twice, because an opening may change the text of the result but not
        // whether the table is accepted.
        for (const bool withOpening : {false, true}) {
            TableRules rules = c.rules;
            if (withOpening) rules.opening = tailed;
            ScriptedContext run(c.input, {});
            // Both outcomes must replace this text: a refusal by nothing, an accepted table by its
            // echo or its opening.
            run.SetResultText("earlier");
            const std::optional<FunctionTable> table = OpenMethodRun(run, rules);
            EXPECT_EQ(table.has_value(), c.refusal.empty()) << c.name;
            EXPECT_EQ(run.Refused(), !c.refusal.empty()) << c.name;
            if (table) {
                EXPECT_EQ(run.ResultText(), withOpening ? table->echo + "tail" : table->echo) << c.name;
                EXPECT_TRUE(run.Transcript().empty()) << c.name;
            } else {
                EXPECT_EQ(run.ResultText(), "") << c.name;
                ASSERT_EQ(run.Transcript().size(), 1u) << c.name;
                EXPECT_EQ(run.Transcript()[0].prompt, c.refusal) << c.name;
            }
        }
    }
}

TEST(OpenMethodRun, ARowBeyondTheEntryLimitGetsTheLimitMessage) {
    std::string row;
    // The loop includes 32767, so the row has 32768 entries, one more than that number.
    for (int i = 0; i <= 32767; ++i) {
        row += "1 ";
    }
    ScriptedContext run(row + "\r\n1 2", {});
    // The rows also differ in length, and the rules bring a shape text of their own; the limit
    // message must still win over it.
    EXPECT_FALSE(OpenMethodRun(run, {.shapeRefusal = "shape"}));
    ASSERT_EQ(run.Transcript().size(), 1u);
    EXPECT_EQ(run.Transcript()[0].prompt, kTableLimitMessage);
}

TEST(NumberHelpers, FactorialAndTableEntry) {
    EXPECT_EQ(Factorial(0), 1);
    EXPECT_EQ(Factorial(1), 1);
    EXPECT_EQ(Factorial(5), 120);
    EXPECT_EQ(Factorial(20), 2432902008176640000.0);
    // The largest factorial a double can hold is 170!, so 171! becomes infinity.
    EXPECT_EQ(Factorial(171), std::numeric_limits<double>::infinity());
    // Entries are set to the right in a width of 24: 21 + 3, 20 + 4 and 23 + 1 characters. A
    // fraction loses the zero before its point, and a positive one has a blank where the minus
    // sign would stand.
    EXPECT_EQ(FormatTableEntry(0.5), std::string(21, ' ') + " .5");
    EXPECT_EQ(FormatTableEntry(-0.25), std::string(20, ' ') + "-.25");
    EXPECT_EQ(FormatTableEntry(3), std::string(23, ' ') + "3");
}

TEST(NumberHelpers, DuplicateNodes) {
    EXPECT_FALSE(HasDuplicateNodes({3, 1, 2}));
    EXPECT_TRUE(HasDuplicateNodes({3, 1, 3}));
    // The two zeros compare equal, so they count as the same node in spite of their signs.
    EXPECT_TRUE(HasDuplicateNodes({0.0, 1, -0.0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN equals nothing, not even itself, so two of them are no duplicate; nor may one hide the
    // real pair in the next line.
    EXPECT_FALSE(HasDuplicateNodes({nan, 1, nan}));
    EXPECT_TRUE(HasDuplicateNodes({nan, 1, 1}));
    // The three are 3, 1 and 0: the zeros count once and NaN does not count.
    EXPECT_EQ(CountDistinct({3, 1, 3, 0.0, -0.0, nan}), 3u);
    EXPECT_EQ(CountDistinct({}), 0u);
}

TEST(Registry, ListsTheFourteenMethodsInMenuOrderAndFindsThemByEitherName) {
    const auto methods = MethodRegistry();
    ASSERT_EQ(methods.size(), 14u);
    // The order is part of the check, and the names must match letter for letter.
    const char* items[] = {"cLinerInsert",    "cParabolaInsert", "cSubsectionLInS", "cSubsectionPInS",
                           "cLagrangeInsert", "cNewtonInsert",   "cINPreNewton",    "cINPostNewton",
                           "cHermite",        "cTBRORankOne",    "cTBRORankTwo",    "cTBRTRankOne",
                           "cTBRTRankTwo",    "CMinRideCurve"};
    for (std::size_t i = 0; i < methods.size(); ++i) {
        EXPECT_EQ(methods[i].itemName, items[i]);
        // Comparing addresses shows that the search returns the registry's own entry, and that no
        // two methods share a name: with a shared one, the search could not return both.
        EXPECT_EQ(FindMethod(methods[i].itemName), &methods[i]);
        EXPECT_EQ(FindMethod(methods[i].cliName), &methods[i]);
        EXPECT_NE(methods[i].run, nullptr);
    }
    EXPECT_EQ(FindMethod("lagrange")->run, &RunLagrange);
    EXPECT_EQ(FindMethod("newton-backward")->submenu, "cIsometryNode");
    EXPECT_EQ(FindMethod("spline-moments-d1")->itemName, "cTBRTRankOne");
    // The item name ends in One and its submenu's name in Two; the two are separate names and need
    // not agree.
    EXPECT_EQ(FindMethod("spline-moments-d1")->submenu, "cTBRankTwo");
    // Upper and lower case matter: "lagrange" is found above, "Lagrange" is not, and an unknown
    // name gives a null pointer.
    EXPECT_EQ(FindMethod("Lagrange"), nullptr);
}

}  // namespace
}  // namespace korvane
