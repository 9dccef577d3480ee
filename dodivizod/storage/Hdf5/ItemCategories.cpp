/*
 * Turns the item names of data elements into category bits. Each name is looked up by itself,
 * without regard to case, and its bit is added to the bits passed in. Frames are judged last,
 * because their kind depends on what lies beside them.
 */
#include "dodivizod/storage/Hdf5/ItemCategories.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "dodivizod/storage/Core/Host.h"
#include "dodivizod/storage/Hdf5/ContainerNames.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

using Texts = std::initializer_list<std::string_view>;

bool IsOneOf(std::string_view name, Texts texts) {
    return std::ranges::any_of(texts, [&](std::string_view text) { return EqualsIgnoringCase(name, text); });
}

bool BeginsWithOneOf(std::string_view name, Texts texts) {
    // `substr` stops at the end of a short name, which then compares unequal and is no error.
    return std::ranges::any_of(
        texts, [&](std::string_view text) { return EqualsIgnoringCase(name.substr(0, text.size()), text); });
}

/// Frames belong to two kinds and have no bit by themselves.
std::uint32_t BitOf(std::string_view name) {
    if (IsOneOf(name, {names::frameBuffer})) return 0;
    if (IsOneOf(name, {names::surface, names::intensity})) return MeasurementBit;
    if (IsOneOf(name, {names::contrast, names::peakFrame})) return AcquisitionBit;
    if (IsOneOf(name, {names::dataCube, names::meritMap, names::signalSpectrum}) ||
        BeginsWithOneOf(name, {names::idr, names::ise, names::systemError})) {
        return SysCharBit;
    }
    const std::size_t point = name.find('.');
    if (point == std::string_view::npos ||
        !IsOneOf(name.substr(0, point), {names::signalMeasurements[0], names::signalMeasurements[1]})) {
        return UnrecognisedItemBit;
    }
    const bool known = IsOneOf(name.substr(point + 1), {names::frameBuffer, names::acquisitionMask,
                                                        names::quadrantCheck, names::syntheticNull, names::phaseMap});
    // A known measurement with another suffix adds no bit, not even the one for unrecognised
    // items.
    return known ? std::uint32_t{VolantrixSignalBit} : 0;
}

}  // namespace

std::uint32_t ClassifyDataName(const std::vector<std::string>& itemNames, std::uint32_t bits) {
    const auto holds = [&](const char* item) {
        return std::ranges::any_of(itemNames, [&](const std::string& name) { return EqualsIgnoringCase(name, item); });
    };
    for (const std::string& name : itemNames) bits |= BitOf(name);
    // Needs the bits of all names, so it follows the loop. Frames alone give 2, frames with an
    // intensity 1 | 2 = 3, and frames with just a surface stay at 1. A measurement bit passed in
    // by the caller counts too.
    if (holds(names::frameBuffer) && (holds(names::intensity) || (bits & MeasurementBit) == 0)) bits |= AcquisitionBit;
    return bits;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
