#pragma once
// korvane-cli's --json output: every object is built here as an nlohmann::ordered_json document (its
// members in the order they are written) and written by JsonText.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "methods/plot_request.h"
#include "methods/scripted_context.h"
#include "plot/plot_model.h"

namespace korvane::cli {

using Json = nlohmann::ordered_json;

// The transcript: one object per box.
Json BoxesJson(const std::vector<BoxRecord>& boxes);

// The filed plot request, or null.
Json PlotRequestJson(const std::optional<PlotRequest>& plot);

// The drawing object; a missing drawing has no scale, no points and no labels.
Json DrawingJson(const std::optional<Drawing>& drawing);

// The analysis object: the points and the integrals asked for and, when the residuals were, the
// residuals, the largest |residual| and the fit statistics (null for a result that is no fit).
Json AnalysisJson(const AnalysisReport& report);

// The text of the object of a run: the result text, the transcript, the filed plot request, when a
// picture was asked for the drawing (null when no plot was requested) and, when the result was to be
// examined, the analysis (null when the run wrote no result).
std::string RunJsonText(std::string_view text, const ScriptedContext& run, const std::optional<Json>& drawing,
                        const std::optional<Json>& analysis = std::nullopt);

// The compact text of a document. Strings as JsonString writes them; numbers as JsonNumber writes
// them, those of the part `drawing` (the document itself, a member of it, or none) as DrawingNumber
// writes them.
std::string JsonText(const Json& document, const Json* drawing = nullptr);

// A JSON string: UTF-8 passes through, control characters and DEL are escaped, a byte that is not
// part of valid UTF-8 becomes \ufffd.
std::string JsonString(std::string_view s);

// A finite number in its shortest exact form; JSON has no infinities, so those are strings.
std::string JsonNumber(double v);

// A number of the drawing object: a whole number up to 2^53 in plain digits, any other finite number
// in the shorter of its plain and exponent forms (the plain one on a tie), each with the shortest
// digits that read back exactly; null for a value that is not finite.
std::string DrawingNumber(double v);

}  // namespace korvane::cli
