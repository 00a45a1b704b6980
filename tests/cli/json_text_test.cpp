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
        EXPECT_EQ(JsonString(c.text), c.json) << c.name;
        // A string has to come out the same whether it is escaped directly or written as a JSON
        // value.
        EXPECT_EQ(JsonText(Json(c.text)), c.json) << c.name;
    }
}

// The plot request's numbers and the drawing's keep different forms for the same value.
TEST(JsonText, EachPartKeepsItsNumberForm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // For 3.167713990524198e+20 the request form prints the double's exact integer value, while
    // the drawing form pads its shortest digits with zeros. Values that aren't finite become
    // quoted names in a request and null in a drawing.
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
        Json document = {{"n", c.value}, {"part", {{"n", c.value}}}};
        const std::string expected =
            std::string(R"({"n":)") + c.request + R"(,"part":{"n":)" + c.drawing + "}}";
        // The second argument points to the member inside this same document that takes the
        // drawing form; everything outside it keeps the request form. The next check writes the
        // same part without the pointer and gets the request form again.
        EXPECT_EQ(JsonText(document, &document["part"]), expected) << c.value;
        EXPECT_EQ(JsonText(document["part"]), std::string(R"({"n":)") + c.request + "}") << c.value;
    }
}

TEST(JsonText, MembersAreWrittenInTheOrderTheyWereAdded) {
    // The names are deliberately out of alphabetical order, so a container that sorts its keys
    // would fail here.
    const Json document = {{"text", "t"}, {"boxes", Json::array()}, {"plot", nullptr}, {"a", {1, true, "x"}}};
    EXPECT_EQ(JsonText(document), R"({"text":"t","boxes":[],"plot":null,"a":[1,true,"x"]})");
}

TEST(JsonText, AFiledPlotRequestAndAMissingDrawing) {
    PlotRequest request;
    request.Formula = "x*x";
    request.XStart = -1;
    request.XEnd = 0.5;
    request.Mode = PlotMode::Pieces;
    // The first argument is the lower bound and is written as "lower", so Nodes count from 0 and
    // Pieces from 1.
    request.Nodes = BoundedArray<double>(0, {1, 2.25});
    request.Pieces = BoundedArray<std::string>(1, {"2*x"});
    EXPECT_EQ(JsonText(PlotRequestJson(request)),
              R"({"Mode":2,"Formula":"x*x","XStart":-1,"XEnd":0.5,)"
              R"("Nodes":{"lower":0,"values":[1,2.25]},"Pieces":{"lower":1,"values":["2*x"]}})");
    EXPECT_EQ(JsonText(PlotRequestJson(std::nullopt)), "null");
    // A missing request is a bare null, but a missing drawing keeps all four members with empty
    // values. Passing the drawing as its own part puts the whole text in the drawing form.
    const Json drawing = DrawingJson(std::nullopt);
    EXPECT_EQ(JsonText(drawing, &drawing), R"({"labels":[],"message":null,"points":0,"scale":null})");
}

}  // namespace
}  // namespace korvane::cli
