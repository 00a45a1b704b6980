// The texts of --json: the bytes every consumer of the output has seen so far.

#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace korvane::cli {
namespace {

TEST(JsonText, StringsKeepTheirEscapes) {
    const struct {
        const char* name;
        // A std::string rather than a const char*, since the NUL case has a length of 3 and a C
        // string would end after the "a". In the case with FF the literal is split because a hex
        // escape would otherwise take the following 2 as another digit.
        std::string text;
        std::string json;
    } cases[] = {
        {"empty", "", R"("")"},
        {"Chinese passes through", "函数表 x=1", R"("函数表 x=1")"},
        {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
        {"line breaks and tab", "1\t2\r\n", R"("1\t2\r\n")"},
        {"backspace and form feed", "\b\f", R"("\b\f")"},
        {"other control characters", "\x01\x1F", R"("\u0001\u001f")"},
        {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
        {"DEL", "a\x7F", R"("a\u007f")"},
        {"a byte outside UTF-8",
         "\xFF"
         "2\t",
         R"("\ufffd2\t")"},
        {"each byte of a cut-off sequence", "\xE5\x80", R"("\ufffd\ufffd")"},
        {"a surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"a real replacement character", "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        {"a slash", "1/2", R"("1/2")"},
    };
    for (const auto& c : cases) {
        // The text must come out the same whether it is escaped directly or written as a document
        // that holds only this string.
        EXPECT_EQ(JsonString(c.text), c.json) << c.name;
        EXPECT_EQ(JsonText(Json(c.text)), c.json) << c.name;
    }
}

// The plot request's numbers and the drawing's keep different forms for the same value.
TEST(JsonText, EachPartKeepsItsNumberForm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // For 1e15 the request has 1e+15 and the drawing all sixteen digits. Minus zero keeps its sign
    // only in the request, and values that are not finite are strings there but null in the
    // drawing.
    const struct {
        double value;
        const char* request;
        const char* drawing;
    } cases[] = {
        {0.0, "0", "0"},
        {-0.0, "-0", "0"},
        {2.5, "2.5", "2.5"},
        {1e15, "1e+15", "1000000000000000"},
        {3.167713990524198e+20, "316771399052419792896", "316771399052419800000"},
        {1e-7, "1e-07", "1e-07"},
        {nan, R"("NaN")", "null"},
        {inf, R"("Infinity")", "null"},
        {-inf, R"("-Infinity")", "null"},
    };
    for (const auto& c : cases) {
        // The same value is placed twice, at the top and inside "part", so one output shows both
        // forms side by side.
        Json document = {{"n", c.value}, {"part", {{"n", c.value}}}};
        const std::string expected =
            std::string(R"({"n":)") + c.request + R"(,"part":{"n":)" + c.drawing + "}}";
        // The second argument points at the member to be written in the drawing's form, so it has
        // to point into the very document that is passed. Without it, as in the next check, the
        // same member takes the request's form.
        EXPECT_EQ(JsonText(document, &document["part"]), expected) << c.value;
        EXPECT_EQ(JsonText(document["part"]), std::string(R"({"n":)") + c.request + "}") << c.value;
    }
}

TEST(JsonText, MembersAreWrittenInTheOrderTheyWereAdded) {
    // The names are deliberately out of alphabetical order: a Json type that sorted its members
    // would write "a" first and fail here.
    const Json document = {{"text", "t"}, {"boxes", Json::array()}, {"plot", nullptr}, {"a", {1, true, "x"}}};
    EXPECT_EQ(JsonText(document), R"({"text":"t","boxes":[],"plot":null,"a":[1,true,"x"]})");
}

TEST(JsonText, AFiledPlotRequestAndAMissingDrawing) {
    PlotRequest request;
    request.Formula = "x*x";
    request.XStart = -1;
    request.XEnd = 0.5;
    request.Mode = PlotMode::Pieces;
    // The lower bound is written next to the values, and the two arrays have different ones, 0 and
    // 1, so that neither can pass as a constant. The mode is written as its number, 2 for Pieces.
    request.Nodes = BoundedArray<double>(0, {1, 2.25});
    request.Pieces = BoundedArray<std::string>(1, {"2*x"});
    EXPECT_EQ(JsonText(PlotRequestJson(request)),
              R"({"Mode":2,"Formula":"x*x","XStart":-1,"XEnd":0.5,)"
              R"("Nodes":{"lower":0,"values":[1,2.25]},"Pieces":{"lower":1,"values":["2*x"]}})");
    EXPECT_EQ(JsonText(PlotRequestJson(std::nullopt)), "null");
    // A missing request is null, but a missing drawing is still an object with every member
    // present and empty, so a reader can look up "labels" or "points" without a test for null. The
    // drawing is passed as its own part here, the whole document being in the drawing's form.
    const Json drawing = DrawingJson(std::nullopt);
    EXPECT_EQ(JsonText(drawing, &drawing), R"({"labels":[],"message":null,"points":0,"scale":null})");
}

// The analysis member: its members in the documented order, pieces counted from 1 or null, the
// residual part and the fit only when the residuals were asked for, numbers as every number of --json.
TEST(AnalysisJson, WritesTheMembersInTheirOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    AnalysisReport report;
    // The first point has no piece number and gives null, the second has piece 2. A value of NaN
    // becomes the string "NaN", while the other numbers of that point are written as usual.
    report.at = {{2.5, 6.25, 5, 2, std::nullopt, false}, {0.1, nan, 1e300, -0.5, 2, true}};
    report.integrals = {{1, 3, 26.0 / 3.0, false}};
    EXPECT_EQ(JsonText(AnalysisJson(report)),
              R"({"at":[{"x":2.5,"value":6.25,"d1":5,"d2":2,"piece":null,"outside":false},)"
              R"({"x":0.1,"value":"NaN","d1":1e+300,"d2":-0.5,"piece":2,"outside":true}],)"
              R"("integrals":[{"from":1,"to":3,"value":8.666666666666666,"outside":false}]})");

    // Emptied lists stay in the output as [], whereas the residual members were absent above and
    // appear only once residuals is set. In the second row the residual is y minus value, 4.5 - 4
    // = 0.5.
    report.at.clear();
    report.integrals.clear();
    report.residuals = ResidualAnalysis{{{1, 1, 1, 0}, {2, 4.5, 4, 0.5}}, 0.5, std::nullopt};
    EXPECT_EQ(JsonText(AnalysisJson(report)),
              R"({"at":[],"integrals":[],"residuals":[{"x":1,"y":1,"value":1,"residual":0},)"
              R"({"x":2,"y":4.5,"value":4,"residual":0.5}],"max_residual":0.5,"fit":null})");

    // The figures agree with each other: df = 4 - 1 - 1 = 2, rsd = sqrt(0.25 / 2), and the
    // adjusted r2 is 1 - 0.05 * 3 / 2 = 0.925. The infinite f checks that a number inside the fit
    // also becomes a string.
    FitStatistics fit;
    fit.n = 4;
    fit.degree = 1;
    fit.df = 2;
    fit.sse = 0.25;
    fit.rsd = std::sqrt(0.125);
    fit.r2 = 0.95;
    fit.r2Adjusted = 0.925;
    fit.f = std::numeric_limits<double>::infinity();
    fit.coefficients = {-1, 2};
    fit.sd = {0.5, 0.25};
    report.residuals->fit = fit;
    const std::string text = JsonText(AnalysisJson(report));
    // Only the end of the text is searched for, since the part before it is checked above. The
    // closing braces in the pattern make sure that sd is the last member of the fit and the fit
    // the last member of the analysis.
    EXPECT_NE(
        text.find(R"("max_residual":0.5,"fit":{"n":4,"degree":1,"df":2,"sse":0.25,"rsd":0.3535533905932738,)"
                  R"("r2":0.95,"r2_adjusted":0.925,"f":"Infinity","coefficients":[-1,2],"sd":[0.5,0.25]}})"),
        std::string::npos)
        << text;
}

}  // namespace
}  // namespace korvane::cli
