#include "text/text_file_encoding.h"

#include "text/gbk.h"
#include "text/utf8.h"

namespace korvane::text {

namespace {

bool IsAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes) {
        any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

}  // namespace

std::optional<DecodedTextFile> DecodeTextFile(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Bom) && IsValidUtf8(bytes.substr(kUtf8Bom.size()))) {
        return DecodedTextFile{std::string(bytes.substr(kUtf8Bom.size())), TextFileEncoding::Utf8};
    }
    // ASCII (the usual table) is valid both ways with nothing outside the common area, so GBK on the
    // tie below where its decoder is there; known without walking the bytes a character at a time.
    if (IsAscii(bytes)) {
        return DecodedTextFile{std::string(bytes),
                               DecodeGbk({}) ? TextFileEncoding::Gbk : TextFileEncoding::Utf8};
    }
    const bool utf8 = IsValidUtf8(bytes);
    std::optional<std::string> gbk = DecodeGbk(bytes);
    if (!gbk) {
        if (!utf8) return std::nullopt;
        return DecodedTextFile{std::string(bytes), TextFileEncoding::Utf8};
    }
    // Bytes valid both ways are read the way that leaves fewer characters outside the common area,
    // GBK on a tie: GBK text of ASCII and GB2312 characters (all that Save writes for everyday
    // results) thus always reads back as written, while UTF-8 Chinese read as GBK almost always
    // gives pairs with a trail byte below A1.
    if (utf8 && CountOutsideCommonAreaOfUtf8(bytes) < CountOutsideCommonArea(bytes)) {
        return DecodedTextFile{std::string(bytes), TextFileEncoding::Utf8};
    }
    return DecodedTextFile{std::move(*gbk), TextFileEncoding::Gbk};
}

}  // namespace korvane::text
