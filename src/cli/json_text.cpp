/*
 * Builds ordered documents for the transcript, the plot request, the drawing and the analysis,
 * then turns them into compact text by a recursive walk. The builders only arrange values, with
 * null where a part is missing. JsonText starts the walk, which sends each string and object key
 * through JsonString and picks one of two spellings for floating-point numbers. That choice rests
 * on the address of the drawing part inside the document, so RunJsonText completes the document
 * before it takes that address.
 */
#include "cli/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "text/utf8.h"

namespace korvane::cli {

namespace {

// Appends the compact text of `value`; its numbers in the drawing's form when `drawingNumbers` is set
// or `value` is the part `drawing`.
void Write(const Json& value, const Json* drawing, bool drawingNumbers, std::string& out) {
    // The drawing is recognised by its address, not its content, so a copy of it would not match.
    // Once set, the flag passes down to everything nested inside; a null pointer matches nothing.
    drawingNumbers = drawingNumbers || &value == drawing;
    switch (value.type()) {
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            break;
        case Json::value_t::number_float:
            // The two forms also differ for values that are not finite: infinity is null inside
            // the drawing and the string "Infinity" elsewhere. Integers are written alike in both.
            out += drawingNumbers ? DrawingNumber(value.get<double>()) : JsonNumber(value.get<double>());
            break;
        case Json::value_t::string:
            out += JsonString(value.get_ref<const std::string&>());
            break;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& element : value) {
                if (!first) out += ',';
                first = false;
                Write(element, drawing, drawingNumbers, out);
            }
            out += ']';
            break;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                out += JsonString(key);
                out += ':';
                Write(member, drawing, drawingNumbers, out);
            }
            out += '}';
            break;
        }
        default:  // null; the documents hold no binary values
            out += "null";
    }
}

}  // namespace

Json BoxesJson(const std::vector<BoxRecord>& boxes) {
    Json out = Json::array();
    for (const BoxRecord& box : boxes) {
        out.push_back({{"kind", BoxKindName(box.kind)},
                       {"prompt", box.prompt},
                       {"title", box.title},
                       {"default", box.defaultAnswer},
                       {"answer", box.cancelled ? Json() : Json(box.answer)}});
    }
    return out;
}

Json PlotRequestJson(const std::optional<PlotRequest>& plot) {
    if (!plot) return nullptr;
    return {{"Mode", static_cast<int>(plot->Mode)},
            {"Formula", plot->Formula},
            {"XStart", plot->XStart},
            {"XEnd", plot->XEnd},
            {"Nodes", {{"lower", plot->Nodes.Lower()}, {"values", plot->Nodes.Values()}}},
            {"Pieces", {{"lower", plot->Pieces.Lower()}, {"values", plot->Pieces.Values()}}}};
}

Json DrawingJson(const std::optional<Drawing>& drawing) {
    // The keys in alphabetical order, as the object has always been written.
    Json labels = Json::array();
    Json scale;
    if (drawing) {
        for (const PlotLabel& label : drawing->labels) {
            labels.push_back({{"text", label.text}, {"x", label.x}, {"y", label.y}});
        }
        if (drawing->scale) {
            const PlotScale& s = *drawing->scale;
            scale = {{"bottom", s.bottom}, {"left", s.left}, {"right", s.right}, {"top", s.top}};
        }
    }
    // points is only the number of points, not their coordinates, and message is null both for a
    // complete drawing and for none.
    return {{"labels", std::move(labels)},
            {"message", drawing && !drawing->Complete() ? Json(drawing->message) : Json()},
            {"points", static_cast<std::int64_t>(drawing ? drawing->points.size() : 0)},
            {"scale", std::move(scale)}};
}

namespace {

Json FitJson(const FitStatistics& fit) {
    return {{"n", fit.n},
            {"degree", fit.degree},
            {"df", fit.df},
            {"sse", fit.sse},
            {"rsd", fit.rsd},
            {"r2", fit.r2},
            {"r2_adjusted", fit.r2Adjusted},
            {"f", fit.f},
            {"coefficients", fit.coefficients},
            {"sd", fit.sd}};
}

}  // namespace

Json AnalysisJson(const AnalysisReport& report) {
    Json at = Json::array();
    for (const PointAnalysis& p : report.at) {
        at.push_back({{"x", p.x},
                      {"value", p.value},
                      {"d1", p.d1},
                      {"d2", p.d2},
                      {"piece", p.piece ? Json(*p.piece) : Json()},
                      {"outside", p.outside}});
    }
    Json integrals = Json::array();
    for (const IntegralAnalysis& i : report.integrals) {
        integrals.push_back({{"from", i.from}, {"to", i.to}, {"value", i.value}, {"outside", i.outside}});
    }
    Json out = {{"at", std::move(at)}, {"integrals", std::move(integrals)}};
    // Without residuals their three keys are left out altogether, while a residual report with no
    // fit keeps the fit key and gives it null.
    if (!report.residuals) return out;
    Json residuals = Json::array();
    for (const ResidualRow& r : report.residuals->rows) {
        residuals.push_back({{"x", r.x}, {"y", r.y}, {"value", r.value}, {"residual", r.residual}});
    }
    out["residuals"] = std::move(residuals);
    out["max_residual"] = report.residuals->maxResidual;
    out["fit"] = report.residuals->fit ? FitJson(*report.residuals->fit) : Json();
    return out;
}

std::string RunJsonText(std::string_view text, const ScriptedContext& run, const std::optional<Json>& drawing,
                        const std::optional<Json>& analysis) {
    Json out = {
        {"text", text}, {"boxes", BoxesJson(run.Transcript())}, {"plot", PlotRequestJson(run.FiledPlot())}};
    // An empty optional leaves the key out; one that holds a null Json writes the key with null.
    if (drawing) out["drawing"] = *drawing;
    if (analysis) out["analysis"] = *analysis;
    // The member's address once every member is in place (adding one may move the others).
    return JsonText(out, drawing ? &out["drawing"] : nullptr);
}

std::string JsonText(const Json& document, const Json* drawing) {
    std::string out;
    Write(document, drawing, false, out);
    return out;
}

std::string JsonString(std::string_view s) {
    // nlohmann's serializer escapes the runs of well-formed UTF-8 without DEL; DEL and the bytes
    // outside UTF-8 get their escapes here. Each step looks only at the run it writes, so the time
    // stays linear however many bad bytes there are.
    std::string out = "\"";
    while (!s.empty()) {
        const std::size_t valid = text::ValidUtf8Length(s);
        const std::size_t run = std::min(valid, s.substr(0, valid).find('\x7F'));
        if (run == 0) {
            out += s[0] == '\x7F' ? "\\u007f" : "\\ufffd";
            s.remove_prefix(1);
            continue;
        }
        // dump throws on malformed UTF-8 by default, so it is handed only the checked run; its
        // surrounding quotes are cut off, as the whole string has one pair.
        const std::string quoted = Json(std::string(s.substr(0, run))).dump();
        out.append(quoted, 1, quoted.size() - 2);
        s.remove_prefix(run);
    }
    out += '"';
    return out;
}

std::string JsonNumber(double v) {
    if (std::isnan(v)) return "\"NaN\"";
    if (std::isinf(v)) return v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buffer[32];
    // to_chars writes no terminator, so the text ends at result.ptr; 32 characters hold any
    // double, as the longest shortest form takes 24. A whole value gets no fraction: 3.0 becomes
    // 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string DrawingNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buffer[48];
    if (v == std::floor(v) && std::fabs(v) <= 9007199254740992.0) {
        // Negative zero is replaced by plain zero, which would otherwise print as -0.
        std::snprintf(buffer, sizeof buffer, "%.0f", v == 0 ? 0.0 : v);
        return buffer;
    }
    // The shortest digits d1 d2 ... dn and the exponent e of d1.d2...dn × 10^e.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    std::string digits(text.substr(0, e));
    if (digits.size() > 1) digits.erase(1, 1);
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int count = static_cast<int>(digits.size());
    const int point = exponent + 1;  // digits before the decimal point in the plain form

    const int magnitude = std::abs(exponent);
    // Counts the e, its sign and at least two exponent digits, three from 100 on; the format
    // further down must spell exactly this many characters or the comparison would be off.
    const int exponentLength = 2 + (magnitude >= 100 ? 3 : 2);
    const int scientificLength = count + (count > 1 ? 1 : 0) + exponentLength;
    // Three shapes: 0. with zeros and digits, digits padded with zeros, or a point between digits.
    // For 0.00012, count is 2 and point is -3, so the plain length is 7; 1.2e-04 also takes 7, and
    // the tie goes to plain. For 0.000012 it is 8 against 7, which gives 1.2e-05. Both lengths
    // leave out the minus sign.
    const int plainLength = point <= 0 ? 2 - point + count : point >= count ? point : count + 1;

    std::string out = v < 0 ? "-" : "";
    if (plainLength <= scientificLength) {
        if (point <= 0) {
            out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (point >= count) {
            // Reached only by whole values beyond 2^53 in size, since smaller ones returned
            // earlier; zeros fill the places after the shortest digits.
            out += digits + std::string(static_cast<std::size_t>(point - count), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                   digits.substr(static_cast<std::size_t>(point));
        }
    } else {
        out += digits.substr(0, 1);
        if (count > 1) out += "." + digits.substr(1);
        std::snprintf(buffer, sizeof buffer, "e%c%02d", exponent < 0 ? '-' : '+', magnitude);
        out += buffer;
    }
    return out;
}

}  // namespace korvane::cli
