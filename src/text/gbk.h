#pragma once
// The ANSI code page of text files: GBK (code page 936), decoded to and encoded from UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::platform {

// GBK bytes to UTF-8; nothing when the bytes are not valid GBK (an invalid or unassigned byte
// sequence, or a lead byte without its trail byte at the end).
std::optional<std::string> DecodeGbk(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

enum class TextFileEncoding { Gbk, Utf8 };

struct DecodedTextFile {
    std::string text;  // UTF-8
    TextFileEncoding encoding;
};

// Reads the bytes of a text file: UTF-8 when they carry the UTF-8 byte-order mark (which is dropped)
// before well-formed UTF-8. Bytes that are valid both as GBK and as UTF-8 are read the way that
// leaves fewer characters outside ASCII and the GB2312 area (GBK pairs with both bytes in A1..FE),
// GBK on a tie, so every text of those characters that EncodeGbk writes reads back unchanged.
// Otherwise whichever of the two fits. Nothing when neither does, or the bytes hold a NUL (binary data).
std::optional<DecodedTextFile> DecodeTextFile(std::string_view bytes);

struct GbkEncoding {
    bool ok = false;
    std::string bytes;         // the GBK bytes when ok
    char32_t unencodable = 0;  // otherwise the first character GBK cannot hold
    std::size_t offset = 0;    // and its byte offset in the UTF-8 text
};

// UTF-8 to GBK. Fails on the first character GBK cannot hold instead of replacing it; malformed
// UTF-8 fails with U+FFFD at the bad byte.
GbkEncoding EncodeGbk(std::string_view utf8);

}  // namespace korvane::platform
