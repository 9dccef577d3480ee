#pragma once

#include <cstdint>
#include <limits>

#include "dodivizod/storage/Classic/ClassicAttributes.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::Classic {

/// Whether an item is given and has values to store.
template <class Data>
bool HasCells(const Data* data) {
    return data != nullptr && !data->IsEmpty();
}

/// A measurement that is stored as 16-bit intensities and 32-bit phase counts under a `ClassicAttributes`, be it in
/// binary or as text. `PhaseRule` makes a count of a height; it is constructed from the scale and the no-data code.
template <class FormatAttributes, class PhaseRule>
class ClassicMeasurementElement : public FormatElement<FixedHeaderMeasurementElement, FormatAttributes> {
public:
    using FormatElement<FixedHeaderMeasurementElement, FormatAttributes>::FormatElement;

protected:
    static ScaleBelowLimit<std::int32_t> HeightRule(const ItemRead<DoubleMatrix2D>& read) {
        return {noPhase, read.scale, read.target.NoData()};
    }
    PhaseRule CountRule(const DoubleMatrix2D& surface) const {
        return {this->GetWriteScale(names::surface, surface), noPhase};
    }
    ScaleAndTruncate<std::uint16_t, std::int32_t> IntensityRule(const IntMatrix2D& intensity) const {
        return {this->GetWriteScale(names::intensity, intensity), intensity.NoData(), noIntensity};
    }

private:
    void ValidateForWrite(const MeasurementData& data) const final {
        if (!HasCells(data.surface)) return;
        RequireHeightConverter(*data.surface);
        RequireLateralAxes(*data.surface);
    }

    void UpdateHeader(const MeasurementData& data) final {
        ClassicAttributes& header = this->Header();
        header.UpdateHeaderFromSurface(data.surface);
        header.UpdateHeaderFromIntensity(data.intensity);
        if (data.frameBuffer != nullptr) header.UpdateHeaderFromFrameBuffer(*data.frameBuffer);
        header.CompleteUpdate();

        // A read gives each intensity above the header's range as no data.
        if (HasCells(data.intensity))
            RequireStorable(names::intensity, PeakValley::Calculate(*data.intensity), IntensityRule(*data.intensity), 0,
                            header.Get<int>("ac_range"));
        if (HasCells(data.surface))
            RequireStorable(names::surface, PeakValley::Calculate(*data.surface), CountRule(*data.surface),
                            std::numeric_limits<std::int32_t>::min(), noPhase - 1);
    }
};

}  // namespace Vosk::Dodivizod::Storage::Classic
