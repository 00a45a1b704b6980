#pragma once
// GBK (code page 936), the ANSI code page of the program's text files, decoded to and encoded from
// UTF-8 through iconv.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::text {

// GBK bytes to UTF-8; nothing when the bytes are not valid GBK (an invalid or unassigned byte
// sequence, or a lead byte without its trail byte at the end).
std::optional<std::string> DecodeGbk(std::string_view bytes);

struct GbkEncoding {
    bool ok = false;
    std::string bytes;         // the GBK bytes when ok
    char32_t unencodable = 0;  // otherwise the first character GBK cannot hold
    std::size_t offset = 0;    // and its byte offset in the UTF-8 text
};

// UTF-8 to GBK. Fails on the first character GBK cannot hold instead of replacing it; malformed
// UTF-8 fails with U+FFFD at the bad byte.
GbkEncoding EncodeGbk(std::string_view utf8);

// The characters of valid GBK bytes that lie outside the repertoire GBK shares with UTF-8 text of
// everyday Chinese: ASCII and the pairs with both bytes in A1..FE (the GB2312 area).
std::size_t CountOutsideCommonArea(std::string_view gbk);

// The characters of well-formed UTF-8 that GBK does not place in its common area, counting those
// it cannot hold at all.
std::size_t CountOutsideCommonAreaOfUtf8(std::string_view utf8);

}  // namespace korvane::text
