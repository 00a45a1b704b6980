#pragma once
// The one record through which a method hands its result to the plot window.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "formula/compiled_formula.h"

namespace korvane {

// An array with its own lower index bound, as the plot request's Nodes and Pieces carry them.
// Indices are 16-bit signed values; an index outside the bounds throws std::out_of_range.
template <class T>
class BoundedArray {
  public:
    BoundedArray() = default;
    BoundedArray(int lower, std::vector<T> values) : m_lower(lower), m_values(std::move(values)) {}

    int Lower() const { return m_lower; }
    int Upper() const { return m_lower + static_cast<int>(m_values.size()) - 1; }
    bool Empty() const { return m_values.empty(); }
    std::size_t Size() const { return m_values.size(); }

    T& At(int index) { return m_values.at(Offset(index)); }
    const T& At(int index) const { return m_values.at(Offset(index)); }

    const std::vector<T>& Values() const { return m_values; }
    std::vector<T>& Values() { return m_values; }

    bool operator==(const BoundedArray&) const = default;

  private:
    std::size_t Offset(int index) const {
        if (index < m_lower) throw std::out_of_range("index below lower bound");
        return static_cast<std::size_t>(index - m_lower);
    }

    int m_lower = 0;
    std::vector<T> m_values;
};

// What a plot request asks the plot window to draw; the values are the ones the request carries
// as an unsigned 8-bit number (the CLI's JSON writes them so).
enum class PlotMode : std::uint8_t {
    None = 0,             // nothing to draw
    Formula = 1,          // Formula over XStart..XEnd
    Pieces = 2,           // piece k over Nodes(k-1)..Nodes(k)
    ParabolicPieces = 3,  // piece k over Nodes(k-1)..Nodes(k+1)
};

struct PlotRequest {
    std::string Formula;               // PlotMode::Formula
    double XStart = 0.0;               // PlotMode::Formula
    double XEnd = 0.0;                 // PlotMode::Formula
    PlotMode Mode = PlotMode::None;    // set last by the writer; back to None after a complete drawing
    BoundedArray<double> Nodes;        // PlotMode::Pieces and PlotMode::ParabolicPieces
    BoundedArray<std::string> Pieces;  // PlotMode::Pieces and PlotMode::ParabolicPieces
    // The programs the writer compiled from these texts (normalised), so that the drawing need not
    // read them again: Formula's, and one per entry of Pieces.Values() (null: read the text).
    std::shared_ptr<const CompiledFormula> Compiled;
    std::vector<std::shared_ptr<const CompiledFormula>> CompiledPieces;
};

}  // namespace korvane
