/*
 * Converts heights to integer samples and back by the header's `dataScaleFactor`. The header's
 * sample width selects the integer type and with it the no-data code. On writing, UpdateHeader has
 * to run before WriteBlocks, because it enters the factor by which WriteBlocks scales.
 */
#include "dodivizod/storage/AdePhaseShift/AdePhaseShiftMeasurementElement.h"

#include <cmath>
#include <limits>

namespace Vosk::Dodivizod::Storage::AdePhaseShift {
namespace {

/// Calls `use` with the no-data code of samples of `size` bytes, in their type.
template <class Use>
void WithNoDataCode(std::uint64_t size, Use use) {
    if (size == 1) return use(std::numeric_limits<std::int8_t>::max());
    if (size == 2) return use(std::numeric_limits<std::int16_t>::max());
    use(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

using Element = AdePhaseShiftMeasurementElement;

void Element::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    const auto countsPerWave = Header().Get<double>("dataScaleFactor");
    // The factor is a divisor below, so zero or a non-finite value would give no usable heights.
    if (countsPerWave == 0.0 || !std::isfinite(countsPerWave))
        throw Failure(StatusCode::ReadFailed, "The header claims dataScaleFactor = " + FormatGeneral(countsPerWave));

    // At 1000 counts to a wave, a sample of 500 becomes 0.5 times `read.scale`; a target that
    // wants stored numbers skips the division.
    const double scale = WantsStoredNumbers(read.target) ? read.scale : read.scale / countsPerWave;
    WithNoDataCode(read.info.elementSize, [&]<class Sample>(Sample noData) {
        read.FromBinary<Sample, std::endian::little>(ScaleBelowLimit<Sample>{noData, scale, read.target.NoData()});
    });
}

void Element::UpdateHeader(const MeasurementData& data) {
    const PeakValley extremes = PeakValley::Calculate(*data.surface);
    Header().UpdateHeaderFromSurface(*data.surface, extremes);
    WithNoDataCode(Header().SampleSize(), [&]<class Sample>(Sample noData) {
        // The scale is taken after the header update, so the extremes are checked with the factor
        // that WriteBlocks will use. For 16-bit samples the range is -32767 to 32766, as 32767
        // means no data.
        RequireStorable(names::surface, extremes, ScaleAndRound<Sample>{CountsPerUnit(*data.surface), noData}, -noData,
                        noData - 1);
    });
}

void Element::WriteBlocks(const MeasurementData& data, OutputStream& out) {
    const double scale = CountsPerUnit(*data.surface);
    WithNoDataCode(Header().SampleSize(), [&]<class Sample>(Sample noData) {
        WriteBinaryBlock<Sample, std::endian::little>(out, *data.surface, ScaleAndRound<Sample>{scale, noData});
    });
}

double Element::CountsPerUnit(const DoubleMatrix2D& surface) const {
    return GetWriteScale(names::surface, surface) * Header().Get<double>("dataScaleFactor");
}

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
