#pragma once
// JSON texts for korvane-cli's --json output.

#include <string>
#include <string_view>

namespace korvane::cli {

// A JSON string: UTF-8 passes through, control characters are escaped, a byte that is not part of
// valid UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view s);

// A finite number in its shortest exact form; JSON has no infinities, so those are strings.
std::string JsonNumber(double v);

// A number of the drawing object: a whole number up to 2^53 in plain digits, any other finite number
// in the shorter of its plain and exponent forms (the plain one on a tie), each with the shortest
// digits that read back exactly; null for a value that is not finite.
std::string DrawingNumber(double v);

}  // namespace korvane::cli
