#pragma once

#include "dodivizod/storage/Core/MeasurementItems.h"
#include "dodivizod/storage/Hdf5/Hdf5DataElement.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// A measurement in a container file. When it holds only one of "Intensity" and "FrameBuffer", that one answers for
/// both; when it holds neither, their named reads do nothing.
class Hdf5MeasurementElement final : public Hdf5DataElement, public MeasurementItems {
public:
    using Hdf5DataElement::Hdf5DataElement;
    using Hdf5DataElement::ReadFrameBuffer;

    void ReadFrameBufferData(void* buffer, std::size_t size) override;
    void ReadFrameBuffer(FrameBuffer& frameBuffer, const Window2D* window) override;
    std::size_t GetFrameBufferDataSize() override;
    void ReadIntensityData(void* buffer, std::size_t size) override;
    void ReadIntensity(IntMatrix2D& matrix, const Window2D* window) override;
    std::size_t GetIntensityDataSize() override;

    MeasurementElement* GetSystemError() override { return Succeed(FindSystemError()); }
    bool HasFrameBufferData() override { return HasIntensityData(); }
    bool HasIntensityData() override { return HasData(names::intensity) || HasData(names::frameBuffer); }

private:
    void WriteItems(const MeasurementData& data) override;
    bool IsOwnLink(std::string_view name) const override;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
