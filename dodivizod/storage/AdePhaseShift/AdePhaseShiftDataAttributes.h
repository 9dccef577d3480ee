#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {

/// The header of one measurement. The surface follows it directly, as signed samples of the width that `dataType`
/// selects, with `dataScaleFactor` counts to a wave. Its records vary in length, so it is never rewritten.
class AdePhaseShiftDataAttributes final : public FixedHeaderDataAttributes {
public:
    explicit AdePhaseShiftDataAttributes(const Access& access);

    std::optional<DataInfo> GetDataInfo(std::string_view name) const override;
    /// The header has no camera window apart from the surface's size.
    Window2D GetCameraWindow() const override;
    void SetCameraWindow(const Window2D& window) override;
    /// Heights are waves.
    std::unique_ptr<UnitConverter> MakeConverter(Scale scale) const override;

    /// In bytes; 0 when `dataType` is none of the known ones.
    std::uint64_t SampleSize() const;
    /// Enters the surface's window and wavelength, and the scale factor that spreads its `extremes` over the samples.
    /// Fails with `WriteFailed` when one of them does not fit its field.
    void UpdateHeaderFromSurface(const DoubleMatrix2D& surface, const PeakValley& extremes);

private:
    std::uint64_t ReadHeader(const File& file, std::uint64_t offset) override;
    std::string WriteHeader() const override;
    Failure HeaderWriteFailure(std::uint64_t written) const override;
    std::uint64_t GetElementEnd(const File& file) const override;
    bool PrepareHeaderWithoutData() override;

    void PutFactor(std::string_view field, double value);
};

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
