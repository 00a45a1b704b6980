// GBK conversion through glibc's iconv, which (unlike the ICU codec behind QStringDecoder) refuses
// unassigned codes and the byte 0xFF instead of mapping them to private-use characters.

#include "platform/ansi_codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace korvane::platform {

namespace {

constexpr const char* kGbk = "GBK";

// Owns one iconv conversion descriptor.
class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; on failure returns false and leaves `failedAt` at the byte offset
    // where conversion stopped.
    bool Convert(std::string_view in, std::string& out, std::size_t& failedAt, std::size_t maxGrowth) {
        out.assign(in.size() * maxGrowth + 8, '\0');
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        const bool done = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                          iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        failedAt = in.size() - inLeft;
        out.resize(out.size() - outLeft);
        return done && inLeft == 0;
    }

  private:
    iconv_t m_cd;
};

// Reads one well-formed UTF-8 sequence at `pos`; advances past it.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() - pos < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    pos += length;
    return value;
}

// The byte length of the longest sequence in well-formed UTF-8; nothing when it is malformed.
std::optional<std::size_t> LongestUtf8Sequence(std::string_view bytes) {
    std::size_t longest = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        if (!NextCodePoint(bytes, pos)) return std::nullopt;
        longest = std::max(longest, pos - start);
    }
    return longest;
}

}  // namespace

std::optional<std::string> DecodeGbk(std::string_view bytes) {
    Converter converter("UTF-8", kGbk);
    if (!converter.Valid()) return std::nullopt;
    std::string text;
    std::size_t failedAt = 0;
    // One GBK byte (0x80, the euro sign) can become three UTF-8 bytes.
    if (!converter.Convert(bytes, text, failedAt, 3)) return std::nullopt;
    return text;
}

bool IsValidUtf8(std::string_view bytes) {
    return LongestUtf8Sequence(bytes).has_value();
}

std::optional<DecodedTextFile> DecodeTextFile(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
        if (!IsValidUtf8(bytes)) return std::nullopt;
        return DecodedTextFile{std::string(bytes), TextFileEncoding::Utf8};
    }
    // Text that is valid both ways is read by the likelier origin: Chinese in UTF-8 takes three bytes
    // a character (and often forms valid GBK pairs by chance), while GBK text passes as UTF-8 almost
    // only through two-byte sequences ("值" is D6 B5). Plain ASCII reads the same either way.
    const std::optional<std::size_t> longest = LongestUtf8Sequence(bytes);
    if (longest && *longest >= 3) return DecodedTextFile{std::string(bytes), TextFileEncoding::Utf8};
    if (auto text = DecodeGbk(bytes)) return DecodedTextFile{std::move(*text), TextFileEncoding::Gbk};
    if (longest) return DecodedTextFile{std::string(bytes), TextFileEncoding::Utf8};
    return std::nullopt;
}

GbkEncoding EncodeGbk(std::string_view utf8) {
    GbkEncoding result;
    // glibc's converter silently drops the tag characters U+E0000..U+E007F; GBK has none of them.
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const auto c = NextCodePoint(utf8, pos);
        if (!c || (*c >= 0xE0000 && *c <= 0xE007F)) {
            result.unencodable = c ? *c : U'\uFFFD';
            result.offset = start;
            return result;
        }
    }
    Converter converter(kGbk, "UTF-8");
    std::size_t failedAt = 0;
    if (converter.Valid() && converter.Convert(utf8, result.bytes, failedAt, 1)) {
        result.ok = true;
        return result;
    }
    result.bytes.clear();
    std::size_t pos = failedAt < utf8.size() ? failedAt : 0;
    result.offset = pos;
    result.unencodable = utf8.empty() ? U'\uFFFD' : NextCodePoint(utf8, pos).value_or(U'\uFFFD');
    return result;
}

}  // namespace korvane::platform
