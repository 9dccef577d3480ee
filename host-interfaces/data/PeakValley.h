#pragma once

#include <cstdint>

#include "host-interfaces/data/DataWindow2D.h"

namespace Vosk::Dodivizod::Analysis {

/// The highest and the lowest value of a data window, in its own unit, passing over no-data.
struct PeakValley {
    double peak = 0.0;
    double valley = 0.0;
    /// False when no point has data; both extremes are then 0.
    bool hasData = false;

    static PeakValley Calculate(const DataWindow2D<double>& window);
    static PeakValley Calculate(const DataWindow2D<std::int32_t>& window);
};

/// The formats need no statistic beyond the extremes.
using SurfaceStats = PeakValley;

}  // namespace Vosk::Dodivizod::Analysis
