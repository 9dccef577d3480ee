#pragma once

#include <memory>
#include <string>

#include "dodivizod/storage/Core/MeasurementItems.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataElement.h"

namespace Vosk::Dodivizod::Storage {

/// The measurement of a fixed-header file. It is written once, header and blocks together, at the end of the file.
/// The format's three hooks run in the order below; the first two refuse what they must before a byte is written.
class FixedHeaderMeasurementElement : public FixedHeaderDataElement, public MeasurementItems {
public:
    MeasurementElement* GetSystemError() final { return Succeed(FindSystemError()); }

protected:
    FixedHeaderMeasurementElement(FixedHeaderDataFiler& filer, const std::string& name, int groupNumber,
                                  std::unique_ptr<FixedHeaderDataAttributes> attributes);

    /// Refuses data that the format cannot hold, whatever the header says.
    virtual void ValidateForWrite(const MeasurementData& data) const = 0;
    /// Enters the data's geometry and units in the header, and refuses values that then do not fit.
    virtual void UpdateHeader(const MeasurementData& data) = 0;
    /// Writes all that follows the header.
    virtual void WriteBlocks(const MeasurementData& data, OutputStream& out) = 0;

private:
    void WriteItems(const MeasurementData& data) final;
};

// Checks that several formats make in `ValidateForWrite`.

/// Fails with `DataMissing`.
const DoubleMatrix2D& RequireSurface(const MeasurementData& data);
/// Fails with `UnsuitableConverter`.
const HeightConverter& RequireHeightConverter(const DoubleMatrix2D& surface);
/// For a format that stores waves: the surface is there, in heights with a wavelength, over lateral axes.
void RequireSurfaceInWaves(const MeasurementData& data);

}  // namespace Vosk::Dodivizod::Storage
