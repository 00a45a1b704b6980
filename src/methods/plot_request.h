#pragma once
// The one record through which a method hands its result to the plot window.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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

struct PlotRequest {
    std::string Formula;   // mode 1
    double XStart = 0.0;   // mode 1
    double XEnd = 0.0;     // mode 1
    std::uint8_t Mode = 0; // 0 nothing, 1 formula, 2 pieces over Nodes(k-1)..Nodes(k), 3 over Nodes(k-1)..Nodes(k+1)
    BoundedArray<double> Nodes;        // modes 2 and 3
    BoundedArray<std::string> Pieces;  // modes 2 and 3
};

}  // namespace korvane
