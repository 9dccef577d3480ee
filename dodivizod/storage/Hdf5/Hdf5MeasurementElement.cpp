/*
 * Reads and writes the standard items of a measurement, letting intensity and frames stand in for
 * each other when only one is stored. Each reader looks for its own item first and then for the
 * other; the typed readers convert it, the raw ones hand over its bytes as they are. The size
 * methods follow the same order of choice as the raw readers.
 */
#include "dodivizod/storage/Hdf5/Hdf5MeasurementElement.h"

#include <memory>

#include "dodivizod/storage/Core/DataFilerBase.h"
#include "dodivizod/storage/Hdf5/IntensityForms.h"
#include "dodivizod/storage/Hdf5/StoredFrames.h"
#include "dodivizod/storage/Hdf5/StoredMatrix.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

void Hdf5MeasurementElement::ReadFrameBufferData(void* buffer, std::size_t size) {
    Holds(names::frameBuffer) ? ReadData(names::frameBuffer, buffer, size) : ReadIntensityData(buffer, size);
}

void Hdf5MeasurementElement::ReadFrameBuffer(FrameBuffer& frameBuffer, const Window2D* window) {
    if (Holds(names::frameBuffer)) return ReadFrameBuffer(names::frameBuffer, frameBuffer, window);
    Perform([&] {
        // With neither item stored, the frame buffer is left as it was and no failure is raised.
        if (!Holds(names::intensity)) return;
        // A frame has no lateral units, so any will do.
        IntMatrix2D intensity;
        intensity.GetXUnitManager().SetConverter(std::make_unique<NoUnitsConverter>());
        intensity.GetYUnitManager().SetConverter(std::make_unique<NoUnitsConverter>());
        ReadMatrix(names::intensity, OpenItem(names::intensity, ElementDataType::IntMatrix), intensity, window);
        MakeFrameFromIntensity(intensity, frameBuffer);
    });
}

std::size_t Hdf5MeasurementElement::GetFrameBufferDataSize() {
    return Holds(names::frameBuffer) ? GetDataSize(names::frameBuffer) : GetIntensityDataSize();
}

void Hdf5MeasurementElement::ReadIntensityData(void* buffer, std::size_t size) {
    if (HasIntensityData()) ReadData(Holds(names::intensity) ? names::intensity : names::frameBuffer, buffer, size);
}

void Hdf5MeasurementElement::ReadIntensity(IntMatrix2D& matrix, const Window2D* window) {
    if (Holds(names::intensity)) return ReadIntMatrix(names::intensity, matrix, window);
    Perform([&] {
        if (!Holds(names::frameBuffer)) return;
        FrameBuffer frame;
        // A matrix holds a single plane, so of four stored frames only the first is read. The
        // window is applied here, before the conversion.
        ReadFrames(OpenItem(names::frameBuffer, ElementDataType::Frames), frame, ElementRes::Resolution8, window,
                   FrameRange::FirstOnly);
        MakeIntensityFromFrame(frame, matrix);
    });
}

std::size_t Hdf5MeasurementElement::GetIntensityDataSize() {
    if (Holds(names::intensity)) return GetDataSize(names::intensity);
    if (!HasData(names::frameBuffer)) return 0;
    // Frames are measured by `StoredFrameSize`, not by the item's whole data size, which is what
    // `GetFrameBufferDataSize` gives for the same item.
    if (GetDataType(names::frameBuffer) != ElementDataType::Frames) return GetDataSize(names::frameBuffer);
    return Perform([&] { return StoredFrameSize(OpenDataSet(names::frameBuffer)); });
}

void Hdf5MeasurementElement::WriteItems(const MeasurementData& data) {
    Perform([&] {
        // Both checks come before the first store, so a refused call changes nothing. Later there
        // is no way back: if the intensity fails, the surface stays stored and the frames are not
        // tried.
        GetAccess().RequireWritable();
        RequireNewItems(data);
        const auto store = [&](const char* name, const NewItem& item) { StoreItem(name, name, item); };
        if (data.surface != nullptr) store(names::surface, MatrixItem(*data.surface));
        if (data.intensity != nullptr) store(names::intensity, MatrixItem(*data.intensity));
        if (data.frameBuffer != nullptr) store(names::frameBuffer, FramesItem(*data.frameBuffer));
        // The system error is an element, not an item: its node is linked and no data is copied.
        if (data.systemError != nullptr) Node().Link(names::systemError, Filer().RequireOwn(data.systemError).Node());
    });
}

// `WriteItems` links an element under this name, so an item may not take it in any letter case.
bool Hdf5MeasurementElement::IsOwnLink(std::string_view name) const {
    return EqualsIgnoringCase(name, names::systemError) || Hdf5DataElement::IsOwnLink(name);
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
