#include "text/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::text {
namespace {

TEST(LineEnds, PairsAreConvertedAndLoneBreaksKept) {
    const struct {
        const char* crlf;  // the text with CR LF breaks
        const char* lf;    // CrLfToLf of it
    } cases[] = {
        {"", ""},
        {"1 2", "1 2"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\r\n\r\n", "\n\n"},
        {"a\rb", "a\rb"},        // a CR on its own is no line break here
        {"a\r\r\nb", "a\r\nb"},  // only the CR of the pair goes
        {"end\r", "end\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CrLfToLf(c.crlf), c.lf) << c.crlf;
    }
}

}  // namespace
}  // namespace korvane::text
