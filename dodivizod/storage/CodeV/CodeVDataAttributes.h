#pragma once

#include <memory>
#include <string>

#include "dodivizod/storage/CodeV/ParameterLine.h"
#include "dodivizod/storage/FixedHeader/GridTextAttributes.h"

namespace Vosk::Dodivizod::Storage::CodeV {

/// Begins each comment line.
inline constexpr char commentMark = '!';
/// A surface is scaled to ±32766 counts, and rounding adds one at most, so no point meets the default no-data count.
inline constexpr std::int64_t largestCount = 32767;

/// The header of a CODE V file: comment lines and a title, both of any length, and the parameter line.
class CodeVDataAttributes final : public GridTextAttributes {
public:
    explicit CodeVDataAttributes(const Access& access);

    /// Heights are waves, and the axes are pixels of no known size.
    std::unique_ptr<UnitConverter> MakeConverter(Scale scale) const override;
    /// Enters the surface's size and wavelength, and the scale that makes the most of the counts.
    void UpdateHeaderFromSurface(const DoubleMatrix2D& surface, const PeakValley& extremes);

private:
    std::uint64_t ReadHeader(const File& file, std::uint64_t offset) override;
    std::string WriteHeader() const override;

    ParameterLine GetParameters() const;
    void PutParameters(const ParameterLine& parameters);
    void PutMemorySize();
};

}  // namespace Vosk::Dodivizod::Storage::CodeV
