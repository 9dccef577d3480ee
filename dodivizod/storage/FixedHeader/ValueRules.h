#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "dodivizod/storage/Core/AttributeValue.h"
#include "dodivizod/storage/Core/UnitMatching.h"

// Rules that turn one stored value into the host's, or back. A format picks one for an item, and the row loops
// apply it.
namespace Vosk::Dodivizod::Storage {

struct Unchanged {
    template <class T>
    T operator()(T value) const {
        return value;
    }
};

/// Whether the host's values under `Rule` are the file's bytes, so that they need no buffer in between.
template <class Host, class Stored, std::endian Order, class Rule>
inline constexpr bool keepsBytes = std::is_same_v<Rule, Unchanged>&& std::is_same_v<Host, Stored> &&
                                   (sizeof(Host) == 1 || Order == std::endian::native);

/// A scaled value with data as the host holds it: cut toward zero for an integer matrix; for a height, through
/// `HeightOrInfinity` where `guarded`, so that the read's check refuses one that could only be held as no data.
template <class Host, bool guarded>
constexpr Host HostValue(double scaled) {
    if constexpr (!std::is_floating_point_v<Host>) {
        return ConvertNumber<Host>(scaled);
    } else if constexpr (guarded) {
        return HeightOrInfinity(scaled);
    } else {
        return scaled;
    }
}

/// Whether some value of `Stored` times `scale` could reach the host's no-data mark. Where none can, a rule needs
/// no guard, which would cost a fast read a good part of its time.
template <class Stored>
bool MayReachNoDataMark(double scale) {
    const double largest = std::max(-static_cast<double>(std::numeric_limits<Stored>::lowest()),
                                    static_cast<double>(std::numeric_limits<Stored>::max()));
    return !(largest * std::abs(scale) < noDataMark / 2);
}

/// From the file: a value below the limit is scaled; the limit and all above it mean no data.
template <class Stored, class Host = double, bool guarded = true>
struct ScaleBelowLimit {
    Stored noDataLimit;
    double scale;
    Host noDataValue;

    Host operator()(Stored value) const {
        return value < noDataLimit ? HostValue<Host, guarded>(value * scale) : noDataValue;
    }
    bool NeedsGuard() const { return guarded && std::is_floating_point_v<Host> && MayReachNoDataMark<Stored>(scale); }
    ScaleBelowLimit<Stored, Host, false> Unguarded() const { return {noDataLimit, scale, noDataValue}; }
};

/// From the file: only the one stored value means no data.
template <class Stored, bool guarded = true>
struct ScaleUnlessNoData {
    Stored storedNoData;
    double scale;
    double noDataValue;

    double operator()(Stored value) const {
        return value != storedNoData ? HostValue<double, guarded>(static_cast<double>(value) * scale) : noDataValue;
    }
    bool NeedsGuard() const { return guarded && MayReachNoDataMark<Stored>(scale); }
    ScaleUnlessNoData<Stored, false> Unguarded() const { return {storedNoData, scale, noDataValue}; }
};

/// Calls `use` with `rule`, or with the same rule without its guard where `rule` says that it needs none.
template <class Rule, class Use>
void WithCheapestRule(const Rule& rule, Use use) {
    if constexpr (requires { rule.Unguarded(); }) {
        if (!rule.NeedsGuard()) return use(rule.Unguarded());
    }
    use(rule);
}

/// To the file: a height is scaled and rounded half away from zero. `RequireStorable` must have passed.
template <class Stored>
struct ScaleAndRound {
    double scale;
    Stored storedNoData;

    /// What is cut toward zero to give the stored value.
    double Scaled(double value) const { return scale * value + std::copysign(0.5, scale * value); }
    Stored operator()(double value) const {
        return value < std::numeric_limits<double>::max() ? static_cast<Stored>(Scaled(value)) : storedNoData;
    }
};

/// To the file: a value is scaled and cut toward zero. `RequireStorable` must have passed.
template <class Stored, class Host>
struct ScaleAndTruncate {
    double scale;
    Host noDataLimit;
    Stored storedNoData;

    double Scaled(double value) const { return scale * value; }
    Stored operator()(Host value) const {
        return value < noDataLimit ? static_cast<Stored>(Scaled(value)) : storedNoData;
    }
};

/// Fails with `WriteFailed` unless `scaled`, cut toward zero, lies from `lowest` to `highest`.
void RequireInRange(std::string_view item, double scaled, std::int64_t lowest, std::int64_t highest);

/// Fails with `WriteFailed` unless `rule` stores every valid value of an item from `lowest` to `highest`. The rules
/// are monotonic, so the item's extremes decide.
template <class Rule>
void RequireStorable(std::string_view item, const PeakValley& extremes, const Rule& rule, std::int64_t lowest,
                     std::int64_t highest) {
    if (!extremes.hasData) return;
    RequireInRange(item, rule.Scaled(extremes.peak), lowest, highest);
    RequireInRange(item, rule.Scaled(extremes.valley), lowest, highest);
}

/// Fails with `WriteFailed` unless every pixel of the frames lies at or below their top value, which marks a saturated
/// pixel and one without data: a read gives any pixel above it as that top value.
void RequirePixelsWithinResolution(std::string_view item, const FrameBuffer& frames);

}  // namespace Vosk::Dodivizod::Storage
