#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dodivizod/storage/FixedHeader/GridTextAttributes.h"

namespace Vosk::Dodivizod::Storage::Sdf {

/// Stands on a line of its own behind the header, and again behind the values.
inline constexpr std::string_view delimiter = "*";
inline constexpr std::size_t longestManufacturer = 10;

/// The header of an SDF file: a version line, twelve lines of "key = value" in a fixed order, and the delimiter.
class SdfDataAttributes final : public GridTextAttributes {
public:
    explicit SdfDataAttributes(const Access& access);

    /// Each axis has a spacing of its own.
    Scale GetYScale() const override { return Scale::Y; }
    /// Heights are metres. The file has no wavelength, so theirs is the host's "inputWavelength" or its default.
    std::unique_ptr<UnitConverter> MakeConverter(Scale scale) const override;
    /// Enters the surface's size and spacings, and the size of its height unit.
    void UpdateHeaderFromSurface(const DoubleMatrix2D& surface);
    /// The metres that a stored 1 stands for. Fails with `UnsuitableConverter` when that is 0 or not finite.
    double RequireZScale() const;

private:
    /// Refuses a date that no text of the header gives back, since the header could then not be written.
    void PrepareFieldWrite(std::string_view name, const HeaderFieldInfo& field, const AttributeValue& value) override;

    // SdfHeaderText.cpp has these three.
    std::uint64_t ReadHeader(const File& file, std::uint64_t offset) override;
    std::string WriteHeader() const override;
    /// Names the line where the write stopped.
    Failure HeaderWriteFailure(std::uint64_t written) const override;
};

}  // namespace Vosk::Dodivizod::Storage::Sdf
