#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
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

/// Whether `Rule` gives every value back as it is, though it may refuse some.
template <class Rule>
inline constexpr bool keepsValues = std::is_same_v<Rule, Unchanged>;

/// Whether the host's values under `Rule` are the file's bytes, so that they need no buffer in between.
template <class Host, class Stored, std::endian Order, class Rule>
inline constexpr bool keepsBytes = keepsValues<Rule>&& std::is_same_v<Host, Stored> &&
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

/// Calls `rule.Require(values)` where the rule has it: a check that fails the write with `WriteFailed` at a value
/// that would not read back. The loops that write call it on each run of values just before they convert the run,
/// so that the check finds the values in the cache that the conversion then reads. A refusal part way is a failed
/// write like any other, which cuts the file back to what it was.
template <class Rule, class T>
void RequireValuesStorable(const Rule& rule, std::span<const T> values) {
    if constexpr (requires { rule.Require(values); }) rule.Require(values);
}

/// Fails with `WriteFailed` when a 16-bit pixel lies above `top`. A `top` of all ones below some bit, as every
/// frame buffer's is, is checked in one vectorised pass; any other `top` costs a comparison per pixel.
void RequirePixelsAtMost(std::string_view item, std::span<const std::uint16_t> pixels, std::uint16_t top);

/// To the file: a pixel of a frame buffer through `Rule`, but only one at or below the buffer's top value
/// (2^bits - 1, 4095 for 12-bit frames). A read gives any pixel above the top as the top, which marks a saturated
/// pixel and one without data, so a write refuses it (`Require`). An 8-bit pixel cannot lie above its top, 255.
template <class Rule = Unchanged>
class PixelWithinResolution {
public:
    PixelWithinResolution(std::string_view item, const FrameBuffer& frames, Rule rule = {})
        : item_(item), top_(static_cast<std::uint16_t>(frames.GetMaxValue())), rule_(rule) {}

    template <class Pixel>
    auto operator()(Pixel pixel) const {
        return rule_(pixel);
    }
    void Require(std::span<const std::uint16_t> pixels) const { RequirePixelsAtMost(item_, pixels, top_); }
    void Require(std::span<const std::uint8_t> /*pixels*/) const {}

private:
    std::string_view item_;
    std::uint16_t top_;
    Rule rule_;
};

template <>
inline constexpr bool keepsValues<PixelWithinResolution<Unchanged>> = true;

}  // namespace Vosk::Dodivizod::Storage
