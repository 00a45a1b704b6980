#pragma once
// Small text passes shared by the table reader and the methods, which use them unqualified. Every
// pass is one left-to-right walk over the text, so a fixed sequence of passes costs time linear in
// the text length.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace korvane {

// The line end of the program's texts: the result text, the echo that opens it, the prompts.
inline constexpr std::string_view kCrLf = "\r\n";

// Replaces every non-overlapping occurrence of `from` (not empty), scanning left to right once.
void ReplaceEvery(std::string& text, std::string_view from, std::string_view to);

// The blank-run and "#"-run folding: runs of 9, then 7, 5, 3, 2 and 2 again, each replaced by one.
void FoldRuns(std::string& text, char c);

// The parts joined into one text, built with one allocation. Concat and Append are how texts are
// built: parts listed once, no chains of temporary strings.
std::string Concat(std::initializer_list<std::string_view> parts);

// The parts appended to the text, in order (the text grows as appending always does).
void Append(std::string& text, std::initializer_list<std::string_view> parts);

// Appends a part of a growing text, such as the result text. A long part (a result formula runs to
// megabytes) gets room for the short lines that follow, which would otherwise copy it again.
void AppendGrowing(std::string& text, std::string_view part);

// Removes leading blanks (only the blank character, as the text areas trim).
std::string TrimLeadingBlanks(std::string_view text);

// Removes leading and trailing blanks.
std::string TrimBlanks(std::string_view text);
std::string_view TrimmedBlanks(std::string_view text);  // the same, as a view into the text

// Removes the leading characters that are any of `chars`.
void RemoveLeading(std::string& text, std::string_view chars);

// The text right-aligned in a cell of `width` code points, blanks on the left.
std::string PadLeft(std::string_view text, std::size_t width);

}  // namespace korvane
