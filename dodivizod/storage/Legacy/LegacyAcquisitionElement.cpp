/*
 * Moves the frames and maps of one SWLI acquisition between memory and the blocks behind its
 * header, converting stored numbers to counts and back. On a read, the item's name and the header
 * choose the stored type and the rule for a value. A write has three steps that must agree:
 * ValidateForWrite refuses what the header's version cannot hold, UpdateHeader assigns the
 * offsets, and WriteBlocks puts out the data in that same order. Whether peak frame and contrast
 * share a block changes all three steps as well as the read.
 */
#include "dodivizod/storage/Legacy/LegacyAcquisitionElement.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dodivizod/storage/Legacy/SwliFields.h"

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

/// To or from the file: a value is scaled and cut toward zero.
struct ScaleCounts {
    // The item's own scale on a read, and the result of GetWriteScale on a write.
    double scale;

    double Scaled(double value) const { return scale * value; }
    std::int32_t operator()(std::int32_t value) const { return ConvertNumber<std::int32_t>(Scaled(value)); }
};

/// The peak frame's code for a point without data; a read gives it, and every value above it, as no data.
constexpr std::int32_t noPeakFrame = 0x7FFFFFF8;

// Only points to the caller's matrix, which must outlive the list.
struct Map {
    const char* name;
    const IntMatrix2D* matrix;
};

/// The maps that are given, in the order of their blocks.
std::vector<Map> MapsOf(const AcquisitionData& data) {
    std::vector<Map> maps = {{names::peakFrame, data.peakFrame},
                             {names::contrast, data.contrast},
                             {names::mask, data.mask},
                             {names::dispersionRegionMap, data.dispersionRegionMap}};
    // With the null entries gone, callers can dereference `matrix` untested. The list is empty
    // when only frames are given.
    std::erase_if(maps, [](const Map& map) { return map.matrix == nullptr; });
    return maps;
}

// A null map passes, since it stands for an item that was not given.
void RequireLateralMap(std::string_view name, const IntMatrix2D* map) {
    if (map != nullptr) RequireLateralAxes(*map, name);
}

}  // namespace

using Element = LegacyAcquisitionElement;

// The byte order is a template argument, but the version that decides it is known only at run
// time, so both readers are instantiated and one is picked here.
template <class Stored, class Target, class Rule>
void Element::ReadBlock(const ItemRead<Target>& read, Rule rule) const {
    if (IsSwliBigEndian(Header().Version())) return read.template FromBinary<Stored, std::endian::big>(rule);
    read.template FromBinary<Stored, std::endian::little>(rule);
}

// Asks the same version test as ReadBlock, so that a block comes back in the byte order in which
// it was written.
template <class Stored, class Data, class Rule>
void Element::WriteBlock(OutputStream& out, const Data& data, Rule rule) const {
    if (IsSwliBigEndian(Header().Version())) return WriteBinaryBlock<Stored, std::endian::big>(out, data, rule);
    WriteBinaryBlock<Stored, std::endian::little>(out, data, rule);
}

// The order of the tests matters: the last branch takes what is left, which is the dispersion
// region map and a contrast with its own block, both signed 16 bits wide.
void Element::ReadDataWindow(const ItemRead<IntMatrix2D>& read) const {
    const ScaleCounts scaled{read.scale};
    const bool combined = Header().CombinesPeakFrameAndContrast();
    if (read.name == names::mask) {
        const auto bits = Header().Get<std::int8_t>("mask_bits");
        const std::int32_t noData = read.target.NoData();
        // Only the bits in mask_bits count. With mask_bits = 1, a stored 3 gives scaled(3), while
        // a stored 2 becomes no data.
        ReadBlock<std::int8_t>(read, [=](std::int8_t value) { return (value & bits) != 0 ? scaled(value) : noData; });
    } else if (combined && read.name == names::peakFrame) {
        // The shift keeps the sign of the upper half: a stored 0xFFFE0007 gives a peak frame of -2
        // here and a contrast of 7 in the next branch.
        ReadBlock<std::int32_t>(read, [=](std::int32_t value) { return scaled(value >> 16); });
    } else if (combined && read.name == names::contrast) {
        ReadBlock<std::int32_t>(read, [=](std::int32_t value) { return scaled(value & 0xFFFF); });
    } else if (read.name == names::peakFrame) {
        ReadBlock<std::int32_t>(read, scaled);
    } else {
        ReadBlock<std::int16_t>(read, scaled);
    }
}

void Element::ReadDataWindow(const ItemRead<FrameBuffer>& read) const {
    const auto readPixels = [&](auto rule) {
        read.info.elementSize == 1 ? ReadBlock<std::uint8_t>(read, rule) : ReadBlock<std::uint16_t>(read, rule);
    };
    // Without a rule, the file's bytes can go straight into the frames.
    if (static_cast<std::uint16_t>(read.scale) == 1) return readPixels(Unchanged());
    readPixels(RaiseOrSaturate(read));
}

// Goes from shape to units to values. The emptiness check comes before RequireValuesFit, so the
// search for a map's lowest and highest value never starts on an empty window.
void Element::ValidateForWrite(const AcquisitionData& data) const {
    const std::vector<Map> maps = MapsOf(data);
    // The frames set the window if they are given, otherwise the first map does. At least one item
    // is needed, since at(0) throws on an empty list.
    const Window2D window = data.frameBuffer != nullptr ? Window2D(*data.frameBuffer) : Window2D(*maps.at(0).matrix);
    for (const Map& map : maps) RequireSameWindow(*map.matrix, window);

    RequireLateralMap(names::peakFrame, data.peakFrame);
    RequireLateralMap(names::contrast, data.contrast);
    // GetZScale in the header reports the contrast in Counts, so a converter without that unit
    // could not match it.
    if (data.contrast != nullptr && !data.contrast->GetZUnitManager().IsUnitValid(Unit::Counts))
        throw Failure(StatusCode::UnsuitableConverter, "Contrast's Z unit converter must support the Counts unit");
    RequireLateralMap(names::dispersionRegionMap, data.dispersionRegionMap);
    RequireLateralMap(names::mask, data.mask);

    RequireVersionHolds(data);
    if (window.IsEmpty() || (data.frameBuffer != nullptr && data.frameBuffer->GetNumberOfFrames() == 0))
        throw Failure(StatusCode::DataMissing);

    if (Header().CombinesPeakFrameAndContrast()) {
        // The ranges follow the two halves of the combined value: -32768 to 32767 for the peak
        // frame, 0 to 65535 for the contrast. In a block of its own the contrast is signed, so
        // there a scaled 40000 is refused.
        RequireValuesFit<std::int16_t>(names::peakFrame, data.peakFrame);
        RequireValuesFit<std::uint16_t>(names::contrast, data.contrast);
    } else {
        // Passing the code lets the peak frame have points without data and lowers its highest
        // valid value to 0x7FFFFFF7, so that no real value reads back as missing.
        RequireValuesFit<std::int32_t>(names::peakFrame, data.peakFrame, noPeakFrame);
        RequireValuesFit<std::int16_t>(names::contrast, data.contrast);
    }
    RequireValuesFit<std::int16_t>(names::dispersionRegionMap, data.dispersionRegionMap);
    // A mask's values are not stored, but one whose unit is no plain number is surely another item.
    if (data.mask != nullptr) GetWriteScale(names::mask, *data.mask);
}

void Element::RequireVersionHolds(const AcquisitionData& data) const {
    const LegacySwliDataAttributes& header = Header();
    // True when exactly one of the two is given: the combined block cannot leave out a half.
    if (header.CombinesPeakFrameAndContrast() && (data.peakFrame == nullptr) != (data.contrast == nullptr))
        throw Failure(StatusCode::WriteFailed, "Seperate peak frame and contrast only supported in version 4");
    if (header.Version() >= 3) return;
    if (data.mask != nullptr) throw Failure(StatusCode::WriteFailed, "Mask only supported in versions 3 and 4");
    if (data.dispersionRegionMap != nullptr)
        throw Failure(StatusCode::WriteFailed, "Dispersion region map only supported in versions 3 and 4");
}

template <class Stored>
void Element::RequireValuesFit(const char* name, const IntMatrix2D* map, std::optional<Stored> noDataCode) const {
    if (map == nullptr) return;
    // Any value of a map without a code is valid, so a point without data would come back as one.
    if (!noDataCode && std::ranges::any_of(map->Values(), [&](std::int32_t value) { return map->IsNoData(value); }))
        throw Failure(StatusCode::WriteFailed,
                      std::string(name) + " has a point without data, which this format cannot mark as such");
    // Checking the extremes covers the values between them, because one scale applies to the whole
    // map. It is the scale that the write uses later.
    RequireStorable(name, PeakValley::Calculate(*map), ScaleCounts{GetWriteScale(name, *map)},
                    std::numeric_limits<Stored>::min(),
                    noDataCode ? *noDataCode - 1 : std::numeric_limits<Stored>::max());
}

// The offset runs through the calls: each takes the start of its block and returns the end, where
// the next begins. The sequence of items must stay that of WriteBlocks, or the header would point
// at the wrong data.
void Element::UpdateHeader(const AcquisitionData& data, std::uint64_t fileSize) {
    LegacySwliDataAttributes& header = Header();
    std::uint64_t offset = header.BeginBlocks(fileSize);
    if (data.frameBuffer != nullptr) offset = header.UpdateHeaderFromFrameBuffer(*data.frameBuffer, offset);
    for (const Map& map : MapsOf(data)) {
        // The entry for the peak frame has already placed the shared block, and a second placement
        // would reserve space that WriteBlocks never fills.
        if (header.CombinesPeakFrameAndContrast() && std::string_view(map.name) == names::contrast) continue;
        offset = header.UpdateHeaderFromIntensity(map.name, *map.matrix, offset);
    }
}

void Element::WriteBlocks(const AcquisitionData& data, OutputStream& out) {
    if (const FrameBuffer* const frames = data.frameBuffer) {
        frames->GetBytesPerPixel() == 1
            ? WriteBlock<std::uint8_t>(out, *frames, Unchanged())
            : WriteBlock<std::uint16_t>(out, *frames, PixelWithinResolution(names::frameBuffer, *frames));
    }
    if (!Header().CombinesPeakFrameAndContrast()) {
        WriteMap<std::int32_t>(out, names::peakFrame, data.peakFrame);
        WriteMap<std::int16_t>(out, names::contrast, data.contrast);
    } else if (data.peakFrame != nullptr && data.contrast != nullptr) {
        WriteCombined(out, *data.peakFrame, *data.contrast);
    }
    // A valid point is stored as 1 and one without data as 0, which fits the mask_bits of 1 that
    // UpdateHeaderFromIntensity enters.
    if (const IntMatrix2D* const mask = data.mask)
        WriteBlock<std::uint8_t>(out, *mask, [noData = mask->NoData()](std::int32_t value) { return value < noData; });
    WriteMap<std::int16_t>(out, names::dispersionRegionMap, data.dispersionRegionMap);
}

// For a 16-bit map the cast keeps only the low bits of the code, but no point uses it, because
// RequireValuesFit has refused such maps.
template <class Stored>
void Element::WriteMap(OutputStream& out, const char* name, const IntMatrix2D* map) const {
    // Only the peak frame can hold a point without data (`ValidateForWrite`), and it has the code.
    if (map != nullptr)
        WriteBlock<Stored>(out, *map,
                           ScaleAndTruncate<Stored, std::int32_t>{GetWriteScale(name, *map), map->NoData(),
                                                                  static_cast<Stored>(noPeakFrame)});
}

// Builds the block row by row in a one-row buffer, so a large map needs no second full-size
// matrix. Both maps must have the same window, as ValidateForWrite ensures, since their rows are
// paired by index.
void Element::WriteCombined(OutputStream& out, const IntMatrix2D& peakFrame, const IntMatrix2D& contrast) const {
    const ScaleCounts peakRule{GetWriteScale(names::peakFrame, peakFrame)};
    const ScaleCounts contrastRule{GetWriteScale(names::contrast, contrast)};
    IntMatrix2D combined(0, 0, peakFrame.Width(), 1);
    Check(combined.GetStatus());
    for (int row = 0; row < peakFrame.Height(); ++row) {
        // Peak frame 5 and contrast 7 give 0x00050007. The mask confines the contrast to the lower
        // half, so it cannot alter the peak frame's bits.
        std::ranges::transform(
            peakFrame.Row(row), contrast.Row(row), combined[0],
            [&](std::int32_t high, std::int32_t low) { return peakRule(high) << 16 | (contrastRule(low) & 0xFFFF); });
        WriteBlock<std::int32_t>(out, combined, Unchanged());
    }
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
