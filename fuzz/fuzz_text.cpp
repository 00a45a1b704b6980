// Any bytes through the text layer of the file commands, both as a file that Open reads and as a
// result text that Save writes:
// - GBK decodes to valid UTF-8 that encodes back to the same bytes;
// - Open's reading is one of the two decodings (the byte-order mark dropped), never a NUL;
// - Save either writes bytes that decode to the text again, and that Open reads back as the text
//   when they hold only ASCII and the GB2312 area, or names the first character GBK cannot hold:
//   everything before it converts, it alone does not.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "text/gbk.h"
#include "text/text_file_encoding.h"
#include "text/utf8.h"

namespace {

using korvane::fuzz::Require;
using korvane::text::DecodeGbk;
using korvane::text::DecodeTextFile;
using korvane::text::EncodeGbk;
using korvane::text::IsValidUtf8;
using korvane::text::TextFileEncoding;

// Whether GBK bytes hold only ASCII and pairs with both bytes in A1..FE.
bool OnlyAsciiAndGb2312Area(std::string_view gbk) {
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte < 0x80) continue;
        if (byte < 0xA1 || i + 1 == gbk.size() || static_cast<unsigned char>(gbk[i + 1]) < 0xA1) return false;
        ++i;
    }
    return true;
}

// The byte length of the UTF-8 sequence its lead byte announces.
std::size_t SequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

void CheckOpen(std::string_view bytes) {
    const std::optional<std::string> gbk = DecodeGbk(bytes);
    if (gbk) {
        Require(IsValidUtf8(*gbk), "GBK decoded to malformed UTF-8");
        const korvane::text::GbkEncoding back = EncodeGbk(*gbk);
        Require(back.ok && back.bytes == bytes, "decoded GBK does not encode back to its bytes");
    }
    const auto file = DecodeTextFile(bytes);
    if (!file) return;
    Require(file->text.find('\0') == std::string::npos, "an opened file holds a NUL");
    Require(IsValidUtf8(file->text), "an opened file is malformed UTF-8");
    if (file->encoding == TextFileEncoding::Gbk) {
        Require(gbk && file->text == *gbk, "the GBK reading is not the GBK decoding");
    } else {
        constexpr std::string_view kBom = "\xEF\xBB\xBF";
        Require(file->text == bytes || (bytes.starts_with(kBom) && file->text == bytes.substr(kBom.size())),
                "the UTF-8 reading is not the bytes");
    }
}

void CheckSave(std::string_view text) {
    const korvane::text::GbkEncoding saved = EncodeGbk(text);
    if (saved.ok) {
        Require(DecodeGbk(saved.bytes) == text, "saved bytes do not decode to the text");
        if (text.find('\0') == std::string_view::npos && OnlyAsciiAndGb2312Area(saved.bytes)) {
            const auto opened = DecodeTextFile(saved.bytes);
            Require(opened && opened->text == text, "a saved text of ASCII and GB2312 opens changed");
        }
        return;
    }
    Require(saved.bytes.empty(), "a failed save kept bytes");
    Require(saved.offset < text.size(), "the character named lies beyond the text");
    Require(EncodeGbk(text.substr(0, saved.offset)).ok, "a character before the one named cannot be saved");
    const std::string_view rest = text.substr(saved.offset);
    const korvane::text::GbkEncoding alone =
        EncodeGbk(rest.substr(0, SequenceLength(static_cast<unsigned char>(rest[0]))));
    Require(!alone.ok && alone.offset == 0 && alone.unencodable == saved.unencodable,
            "the character named can be saved on its own");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Open refuses files from 65536 bytes on.
    if (size >= 65536) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckOpen(bytes);
    CheckSave(bytes);
    return 0;
}
