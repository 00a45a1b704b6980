// GBK conversion through glibc's iconv, which (unlike the ICU codec behind QStringDecoder) refuses
// unassigned codes and the byte 0xFF instead of mapping them to private-use characters.

#include "text/gbk.h"

#include <iconv.h>

#include <cerrno>

#include "text/utf8.h"

namespace korvane::text {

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

    // iconv_open reports failure as (iconv_t)-1.
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }  // NOLINT(performance-no-int-to-ptr)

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
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            return {};
        }
        return {m_one, sizeof m_one - outLeft};
    }

  private:
    iconv_t m_cd;
    char m_one[16] = {};
};

// glibc's converter silently drops the tag characters U+E0000..U+E007F; GBK has none of them.
bool IsTagCharacter(char32_t c) {
    return c >= 0xE0000 && c <= 0xE007F;
}

}  // namespace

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

// One character at a time, so that text full of characters outside the area costs no more than
// any other.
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

std::optional<std::string> DecodeGbk(std::string_view bytes) {
    Converter converter("UTF-8", kGbk);
    if (!converter.Valid()) return std::nullopt;
    std::string text;
    std::size_t failedAt = 0;
    // One GBK byte (0x80, the euro sign) can become three UTF-8 bytes.
    if (!converter.Convert(bytes, text, failedAt, 3)) return std::nullopt;
    return text;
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

}  // namespace korvane::text
