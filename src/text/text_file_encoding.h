#pragma once
// The one rule for the encoding of a text file, used by the window's Open and by korvane-cli run.

#include <optional>
#include <string>
#include <string_view>

namespace korvane::text {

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

}  // namespace korvane::text
