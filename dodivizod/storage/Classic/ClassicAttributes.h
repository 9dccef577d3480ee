#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "dodivizod/storage/Classic/ClassicFields.h"
#include "dodivizod/storage/Classic/InstrumentAttributes.h"

namespace Vosk::Dodivizod::Storage::Classic {

/// The first stored phase count that stands for a point without data.
inline constexpr std::int32_t noPhase = 0x7FFFFFF8;
/// The stored intensity of a point without data, and of a saturated one.
inline constexpr std::uint16_t noIntensity = 0xFFFF;

/// A header with the classic fields, or some of them: what it says of the surface (`cn_…`), of the intensity or
/// frames (`ac_…`) and of their units. Where the blocks lie is the format's affair.
class ClassicAttributes : public InstrumentAttributes {
public:
    std::optional<Scale> GetZScale(std::string_view name) const override;
    /// Heights are phase counts.
    std::unique_ptr<UnitConverter> MakeConverter(Scale scale) const override;

    /// Each enters an item's geometry, and fails with `WriteFailed` when that does not fit the fields. Null
    /// means that there is no such item.
    void UpdateHeaderFromSurface(const DoubleMatrix2D* surface);
    void UpdateHeaderFromIntensity(const IntMatrix2D* intensity);
    void UpdateHeaderFromFrameBuffer(const FrameBuffer& frames);
    /// Follows those, before any value is scaled: enters what the format derives from them.
    virtual void CompleteUpdate() {}

protected:
    ClassicAttributes(const Access& access, const HeaderTables& tables, std::size_t imageSize = classicImageSize);

    /// The type, shape and binary sizes of "Surface", "Intensity" or "FrameBuffer"; its position is left at 0.
    DataInfo Describe(std::string_view name) const;
    /// A bag's wavelength, which is shown coarser than it is stored, would rescale a surface that is stored.
    bool IsLocked(std::string_view name) const override;
};

}  // namespace Vosk::Dodivizod::Storage::Classic
