// GBK conversion through glibc's iconv, which (unlike the ICU codec behind QStringDecoder) refuses
// unassigned codes and the byte 0xFF instead of mapping them to private-use characters.

#include "platform/ansi_codepage.h"

#include <iconv.h>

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
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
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

    // Converts one character of at most four bytes; the result is empty when it cannot be converted.
    std::string_view ConvertOne(std::string_view in) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = m_one;
        std::size_t outLeft = sizeof m_one;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return {};
        return {m_one, sizeof m_one - outLeft};
    }

  private:
    iconv_t m_cd;
    char m_one[16] = {};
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

// glibc's converter silently drops the tag characters U+E0000..U+E007F; GBK has none of them.
bool IsTagCharacter(char32_t c) {
    return c >= 0xE0000 && c <= 0xE007F;
}

// The characters of valid GBK bytes that lie outside the repertoire GBK shares with UTF-8 text of
// everyday Chinese: ASCII and the pairs with both bytes in A1..FE (the GB2312 area).
std::size_t CountOutsideCommonArea(std::string_view gbk) {
    std::size_t outside = 0;
    for (std::size_t pos = 0; pos < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[pos]);
        if (lead < 0x80) {
            ++pos;
        } else if (lead == 0x80 || pos + 1 == gbk.size()) {
            ++outside, ++pos;
        } else {
            const auto trail = static_cast<unsigned char>(gbk[pos + 1]);
            if (lead < 0xA1 || trail < 0xA1) ++outside;
            pos += 2;
        }
    }
    return outside;
}

// The characters of well-formed UTF-8 that GBK does not place in its common area, counting those
// it cannot hold at all. One character at a time, so that text full of such characters costs no
// more than any other.
std::size_t CountOutsideCommonAreaOfUtf8(std::string_view utf8) {
    Converter converter(kGbk, "UTF-8");
    if (!converter.Valid()) return utf8.size();
    std::size_t outside = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const auto c = NextCodePoint(utf8, pos);
        if (!c) return utf8.size();
        if (*c < 0x80) continue;
        const std::string_view gbk =
            IsTagCharacter(*c) ? std::string_view() : converter.ConvertOne(utf8.substr(start, pos - start));
        if (gbk.size() != 2 || CountOutsideCommonArea(gbk) != 0) ++outside;
    }
    return outside;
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
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (!NextCodePoint(bytes, pos)) return false;
    }
    return true;
}

std::optional<DecodedTextFile> DecodeTextFile(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kUtf8Bom) && IsValidUtf8(bytes.substr(kUtf8Bom.size())))
        return DecodedTextFile{std::string(bytes.substr(kUtf8Bom.size())), TextFileEncoding::Utf8};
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
    if (utf8 && CountOutsideCommonAreaOfUtf8(bytes) < CountOutsideCommonArea(bytes))
        return DecodedTextFile{std::string(bytes), TextFileEncoding::Utf8};
    return DecodedTextFile{std::move(*gbk), TextFileEncoding::Gbk};
}

GbkEncoding EncodeGbk(std::string_view utf8) {
    GbkEncoding result;
    // The converter drops tag characters without a word, so it gets only the text before the first
    // tag character or malformed byte; a character it cannot hold there is still the first reported.
    std::size_t convertible = utf8.size();
    char32_t stop = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        const auto c = NextCodePoint(utf8, pos);
        if (!c || IsTagCharacter(*c)) {
            convertible = start;
            stop = c.value_or(U'\uFFFD');
            break;
        }
    }
    Converter converter(kGbk, "UTF-8");
    std::size_t failedAt = 0;
    if (!converter.Valid() || !converter.Convert(utf8.substr(0, convertible), result.bytes, failedAt, 1)) {
        result.bytes.clear();
        std::size_t pos = converter.Valid() ? failedAt : 0;
        result.offset = pos;
        result.unencodable = pos < utf8.size() ? NextCodePoint(utf8, pos).value_or(U'\uFFFD') : U'\uFFFD';
        return result;
    }
    if (convertible < utf8.size()) {
        result.bytes.clear();
        result.unencodable = stop;
        result.offset = convertible;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace korvane::platform
