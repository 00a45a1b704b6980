#include "text/text_passes.h"

#include <algorithm>
#include <initializer_list>

#include "text/utf8.h"

namespace korvane {

void ReplaceEvery(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::size_t pos = text.find(from);
    if (pos == std::string::npos) return;
    if (to.size() <= from.size()) {
        // In place: what is written never passes what is still to be read.
        char* const data = text.data();
        char* write = data + pos;
        std::size_t read = pos;
        while (pos != std::string::npos) {
            write = std::copy(data + read, data + pos, write);
            write = std::copy(to.begin(), to.end(), write);
            read = pos + from.size();
            pos = text.find(from, read);
        }
        write = std::copy(data + read, data + text.size(), write);
        text.resize(static_cast<std::size_t>(write - data));
        return;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (pos != std::string::npos) {
        out.append(text, start, pos - start);
        out.append(to);
        start = pos + from.size();
        pos = text.find(from, start);
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

void FoldRuns(std::string& text, char c) {
    // A pass replacing runs of k by one leaves a run of L as L / k + L % k, separate from every other
    // run: so each run is folded on its own, in one walk and in place. A single c stays as it is, so
    // the walk starts at the first run of two (a table's entries are mostly one blank apart).
    const char pair[] = {c, c};
    std::size_t read = text.find(std::string_view(pair, 2));
    if (read == std::string::npos) return;
    std::size_t write = read;
    while (read < text.size()) {
        const std::size_t next = std::min(text.find(c, read), text.size());
        if (write != read) {
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(read),
                      text.begin() + static_cast<std::ptrdiff_t>(next),
                      text.begin() + static_cast<std::ptrdiff_t>(write));
        }
        write += next - read;
        read = next;
        const std::size_t start = read;
        while (read < text.size() && text[read] == c) {
            ++read;
        }
        std::size_t length = read - start;
        for (std::size_t k : {9, 7, 5, 3, 2, 2}) {
            length = length / k + length % k;
        }
        write = static_cast<std::size_t>(
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(write), length, c) - text.begin());
    }
    text.resize(write);
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    Append(text, parts);
    return text;
}

void Append(std::string& text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        text.append(part);
    }
}

void AppendGrowing(std::string& text, std::string_view part) {
    constexpr std::size_t kLongPart = 1 << 16;
    const std::size_t size = text.size() + part.size();
    if (part.size() >= kLongPart && size > text.capacity()) text.reserve(size + size / 8 + kLongPart);
    text.append(part);
}

std::string TrimLeadingBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string_view TrimmedBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string TrimBlanks(std::string_view text) {
    return std::string(TrimmedBlanks(text));
}

void RemoveLeading(std::string& text, std::string_view chars) {
    // When the text holds nothing but `chars`, the search gives npos, which min turns into the
    // full length, so everything goes.
    text.erase(0, std::min(text.find_first_not_of(chars), text.size()));
}

std::string PadLeft(std::string_view text, std::size_t width) {
    const std::size_t length = text::CodePointCount(text);
    // The comparison comes first because the unsigned subtraction would wrap; text wider than the
    // cell is kept whole.
    std::string cell(length < width ? width - length : 0, ' ');
    cell.append(text);
    return cell;
}

}  // namespace korvane
