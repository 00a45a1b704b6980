// Any plot request through the plot model. No exception escapes; a request without a mode draws
// nothing; a complete drawing has a finite scale with the origin inside, both axes along its edges,
// finite points, its five labels (with max/min where the range has them) and resets the mode; a
// drawing that stops names its reason and leaves the mode set.
//
// Input: the mode byte, then XStart and XEnd (8 bytes each), the lower bounds of Nodes and Pieces
// (2 bytes each, signed), the count of nodes (1 byte), the nodes (8 bytes each), then the texts
// separated by NUL: the formula first, the pieces after it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formula/number_text.h"
#include "fuzz_checks.h"
#include "plot/plot_model.h"

namespace {

using korvane::fuzz::Require;

// Reads the input front to back; past its end every value is 0.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    template <class T>
    T Take() {
        T value{};
        const std::size_t n = std::min(sizeof(T), m_bytes.size());
        std::memcpy(&value, m_bytes.data(), n);
        m_bytes.remove_prefix(n);
        return value;
    }

    std::string_view Rest() const { return m_bytes; }

  private:
    std::string_view m_bytes;
};

korvane::PlotRequest RequestFrom(std::string_view bytes) {
    Reader in(bytes);
    korvane::PlotRequest request;
    request.Mode = static_cast<korvane::PlotMode>(in.Take<std::uint8_t>() % 5);
    request.XStart = in.Take<double>();
    request.XEnd = in.Take<double>();
    const int nodesLower = in.Take<std::int16_t>();
    const int piecesLower = in.Take<std::int16_t>();
    std::vector<double> nodes(in.Take<std::uint8_t>());
    for (double& node : nodes)
        node = in.Take<double>();
    std::vector<std::string> texts;
    std::string_view rest = in.Rest();
    for (std::size_t next = 0; next != std::string_view::npos;) {
        next = rest.find('\0');
        texts.emplace_back(rest.substr(0, next));
        if (next != std::string_view::npos) rest.remove_prefix(next + 1);
    }
    request.Formula = texts.front();
    texts.erase(texts.begin());
    request.Nodes = {nodesLower, std::move(nodes)};
    request.Pieces = {piecesLower, std::move(texts)};
    return request;
}

bool Finite(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

bool HasLabel(const korvane::Drawing& drawing, std::string_view prefix, double x, double y) {
    for (const korvane::PlotLabel& label : drawing.labels) {
        if (label.text.starts_with(prefix) && label.x == x && label.y == y) return true;
    }
    return false;
}

void CheckComplete(const korvane::Drawing& drawing, double xs, double xe) {
    Require(drawing.message.empty(), "a complete drawing carries a message");
    Require(drawing.scale.has_value(), "a complete drawing has no scale");
    const korvane::PlotScale s = *drawing.scale;
    Require(Finite(s.left, s.top) && Finite(s.right, s.bottom), "a complete drawing's scale is not finite");
    Require(s.left <= 0 && 0 <= s.right && s.bottom <= 0 && 0 <= s.top, "the origin lies outside the scale");
    Require(s.top != s.bottom && s.left != s.right, "a complete drawing's scale has no extent");
    const std::vector<korvane::PlotLine> axes{{{0, s.top}, {0, s.bottom}}, {{s.left, 0}, {s.right, 0}}};
    Require(drawing.axes == axes, "a complete drawing lacks an axis");
    for (const korvane::PlotPoint& p : drawing.points)
        Require(Finite(p.x, p.y), "a point is not finite");
    for (const korvane::PlotLabel& label : drawing.labels) {
        Require(!label.text.empty() && Finite(label.x, label.y), "a label is empty or not finite");
    }
    Require(HasLabel(drawing, korvane::FormatShortNumber(0) + " ", 0, 0), "the origin has no label");
    Require(HasLabel(drawing, korvane::kYAxisLabel, 0, s.top - s.top / 25), "the y axis has no label");
    Require(HasLabel(drawing, korvane::kXAxisLabel, s.right - s.right / 20, 0), "the x axis has no label");
    Require(HasLabel(drawing, korvane::FormatShortNumber(xs) + " ", xs, 0) &&
                HasLabel(drawing, korvane::FormatShortNumber(xe) + " ", xe, 0),
            "an end of the interval has no label");
    Require(HasLabel(drawing, korvane::kMaxLabelPrefix, 0, drawing.maxY) == (drawing.maxY > 0),
            "the max label and the range disagree");
    Require(HasLabel(drawing, korvane::kMinLabelPrefix, 0, drawing.minY) == (drawing.minY < 0),
            "the min label and the range disagree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    korvane::PlotRequest request = RequestFrom({reinterpret_cast<const char*>(data), size});
    const korvane::PlotMode mode = request.Mode;
    const bool formula = mode == korvane::PlotMode::Formula;
    const double xs = formula ? request.XStart : request.Nodes.Empty() ? 0 : request.Nodes.Values().front();
    const double xe = formula ? request.XEnd : request.Nodes.Empty() ? 0 : request.Nodes.Values().back();

    const std::optional<korvane::Drawing> drawing = korvane::DrawPlotRequest(request);
    const bool drawable = mode == korvane::PlotMode::Formula || mode == korvane::PlotMode::Pieces ||
                          mode == korvane::PlotMode::ParabolicPieces;
    Require(drawing.has_value() == drawable,
            "a request was drawn that has no mode, or one with a mode was not");
    if (!drawing) return 0;
    Require(drawing->message == korvane::PlotStopMessage(drawing->stop),
            "the drawing's message is not its stop's");
    if (drawing->Complete()) {
        CheckComplete(*drawing, xs, xe);
        Require(request.Mode == korvane::PlotMode::None, "a complete drawing left the request's mode set");
    } else {
        Require(!drawing->message.empty(), "a drawing stopped without saying why");
        Require(request.Mode == mode, "a drawing that stopped reset the request's mode");
    }
    return 0;
}
