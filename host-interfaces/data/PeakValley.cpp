/*
 * Finds both extremes in one pass, without branching away from no-data: such a value is replaced
 * by the lowest one for the peak, and cannot get below the no-data start for the valley.
 */
#include "host-interfaces/data/PeakValley.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Vosk::Dodivizod::Analysis {
namespace {

template <class T>
PeakValley FindExtremes(const DataWindow2D<T>& window) {
    using Limits = std::numeric_limits<T>;
    constexpr T lowest = Limits::has_infinity ? -Limits::infinity() : Limits::lowest();
    const T noData = window.NoData();

    // Several independent pairs, so that a comparison need not wait for the one before it.
    constexpr std::size_t lanes = 4;
    std::array<T, lanes> peaks{};
    std::array<T, lanes> valleys{};
    peaks.fill(lowest);
    valleys.fill(noData);
    const auto take = [&](std::size_t lane, T value) {
        peaks[lane] = std::max(peaks[lane], value < noData ? value : lowest);
        // The argument order matters: `std::min` returns its first argument when the comparison is
        // false, so a NaN in `value` leaves the valley alone.
        valleys[lane] = std::min(valleys[lane], value);
    };
    for (int row = 0; row < window.Height(); ++row) {
        std::span<const T> values = window.Row(row);
        for (; values.size() >= lanes; values = values.subspan(lanes)) {
            for (std::size_t lane = 0; lane < lanes; ++lane) take(lane, values[lane]);
        }
        // The up to three values left at the end of a row go to lane 0: a width of 10 gives two
        // rounds of four and two single values.
        for (const T value : values) take(0, value);
    }

    const T valley = std::ranges::min(valleys);
    // A valley still at the no-data value means that no value was below it, as in an empty window.
    if (window.IsNoData(valley)) return {};
    return {static_cast<double>(std::ranges::max(peaks)), static_cast<double>(valley), true};
}

}  // namespace

PeakValley PeakValley::Calculate(const DataWindow2D<double>& window) { return FindExtremes(window); }

PeakValley PeakValley::Calculate(const DataWindow2D<std::int32_t>& window) { return FindExtremes(window); }

}  // namespace Vosk::Dodivizod::Analysis
