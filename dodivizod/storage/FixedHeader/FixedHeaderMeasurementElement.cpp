/*
 * Writes a measurement's surface, intensity and frames into a file in one step, and offers checks
 * on a surface's units. `WriteItems` refuses unsuitable data before it takes the write lock, then
 * stores header and blocks together, and only afterwards records the items in the metadata tree.
 * The free functions build on one another: the check for waves first obtains the surface, then its
 * height converter, and each throws instead of returning a null.
 */
#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"

#include <array>

namespace Vosk::Dodivizod::Storage {
namespace {

constexpr std::array measurementItems = {names::surface, names::intensity, names::frameBuffer};

}  // namespace

FixedHeaderMeasurementElement::FixedHeaderMeasurementElement(FixedHeaderDataFiler& filer, const std::string& name,
                                                             int groupNumber,
                                                             std::unique_ptr<FixedHeaderDataAttributes> attributes)
    : FixedHeaderDataElement(filer, name, groupNumber, DataElementCategory::Measurement, measurementItems,
                             std::move(attributes)) {}

void FixedHeaderMeasurementElement::WriteItems(const MeasurementData& data) {
    Perform([&] {
        GetAccess().RequireWritable();
        RequireNewItems(data);
        if (data.surface == nullptr && data.intensity == nullptr && data.frameBuffer == nullptr)
            throw Failure(StatusCode::DataMissing);
        Attributes().RequireNewHeader();
        ValidateForWrite(data);
        // Resolved before the write begins, so a system error that `RequireOwn` refuses leaves the
        // file untouched.
        DataElementBase* const systemError =
            data.systemError != nullptr ? &Filer().RequireOwn(data.systemError) : nullptr;

        // Lives to the end of the lambda, so the metadata below is filled in under the same lock.
        FixedHeaderDataFiler::WriteStep step = BeginWrite();
        Attributes().StoreItems(
            step.Lock(), measurementItems, [&] { UpdateHeader(data); },
            [&](OutputStream& out) { WriteBlocks(data, out); });

        // Reached only when the store has not thrown, so a failed write announces no items.
        if (data.intensity != nullptr) FillDataMetaData(names::intensity);
        if (data.frameBuffer != nullptr) FillDataMetaData(names::frameBuffer);
        if (data.surface != nullptr) FillDataMetaData(names::surface);
        if (systemError != nullptr) Node().Link(names::systemError, systemError->Node());
    });
}

const DoubleMatrix2D& RequireSurface(const MeasurementData& data) {
    if (data.surface == nullptr) throw Failure(StatusCode::DataMissing, "Surface data must exist");
    return *data.surface;
}

const HeightConverter& RequireHeightConverter(const DoubleMatrix2D& surface) {
    // The cast also gives null for a missing converter, so both cases end in
    // `UnsuitableConverter`.
    const auto* const height = dynamic_cast<const HeightConverter*>(surface.GetZUnitManager().GetConverter());
    if (height == nullptr) throw Failure(StatusCode::UnsuitableConverter);
    return *height;
}

void RequireSurfaceInWaves(const MeasurementData& data) {
    const HeightConverter& height = RequireHeightConverter(RequireSurface(data));
    if (!height.IsUnitValid(Unit::Waves))
        throw Failure(StatusCode::UnsuitableConverter, "Waves unit is not supported on source data");
    // Written as a negation so that NaN is refused along with zero and negative wavelengths.
    if (!(height.GetWaveLength() > 0.0))
        throw Failure(StatusCode::UnsuitableConverter, "The wavelength is not valid on the source data");
    RequireLateralAxes(*data.surface);
}

}  // namespace Vosk::Dodivizod::Storage
