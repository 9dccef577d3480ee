#pragma once

#include "host-interfaces/DataElement.h"

namespace Vosk::Dodivizod::Analysis {

/// A height map ("Surface") with the image that it came from, as one "Intensity" or as a "FrameBuffer".
///
/// An operation that is named after an item is the `DataElement` operation for that item, with the same contract and
/// ownership.
class MeasurementElement : public virtual DataElement {
public:
    ~MeasurementElement() override;

    using DataElement::ReadFrameBuffer;

    /// The container answers for frames with an intensity and the other way round, when it holds only one.
    virtual void ReadFrameBufferData(void* buffer, std::size_t size) = 0;
    virtual void ReadFrameBuffer(FrameBuffer& frameBuffer, const Window2D* window) = 0;
    virtual std::size_t GetFrameBufferDataSize() = 0;
    virtual void ReadIntensityData(void* buffer, std::size_t size) = 0;
    virtual void ReadIntensity(IntMatrix2D& matrix, const Window2D* window) = 0;
    virtual std::size_t GetIntensityDataSize() = 0;
    virtual void ReadSurfaceData(void* buffer, std::size_t size) = 0;
    virtual void ReadSurface(DoubleMatrix2D& matrix, const Window2D* window) = 0;
    virtual std::size_t GetSurfaceDataSize() = 0;

    /// Writes what is not null. An item that the element holds is refused with `ItemPresent`, an intensity beside
    /// frames with `ConflictingData`. `systemError` is another measurement of the same file, to which this one is
    /// linked. A fixed-header element takes all its items in one call, and passes over an intensity or frames that its
    /// format has no place for.
    virtual void WriteMeasurement(const DoubleMatrix2D* surface, const FrameBuffer* frameBuffer,
                                  MeasurementElement* systemError) = 0;
    virtual void WriteMeasurement(const DoubleMatrix2D* surface, const IntMatrix2D* intensity,
                                  MeasurementElement* systemError) = 0;
    /// The linked measurement, or null. Only the container stores the link in the file.
    virtual MeasurementElement* GetSystemError() = 0;

    virtual bool HasFrameBufferData() = 0;
    virtual bool HasIntensityData() = 0;
    virtual bool HasSurfaceData() = 0;
    virtual bool HasSystemErrorData() = 0;

    virtual void GetFrameBufferDataContext(Window2D** window, UnitNumber* lateralResolution,
                                           PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetFrameBufferDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void GetIntensityDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                         bool keepExisting, bool overwrite) = 0;
    virtual void GetIntensityDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void GetSurfaceDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                       bool keepExisting, bool overwrite) = 0;
    virtual void GetSurfaceDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;

    virtual void SetFrameBufferDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                           const PropertyBag* dataAttributes) = 0;
    virtual void SetFrameBufferDataContext(const DataContext& context) = 0;
    virtual void SetIntensityDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                         const PropertyBag* dataAttributes) = 0;
    virtual void SetIntensityDataContext(const DataContext& context) = 0;
    virtual void SetSurfaceDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                       const PropertyBag* dataAttributes) = 0;
    virtual void SetSurfaceDataContext(const DataContext& context) = 0;

    virtual UnitManager* GetIntensityXConverter() = 0;
    virtual UnitManager* GetIntensityYConverter() = 0;
    virtual UnitManager* GetIntensityZConverter() = 0;
    virtual UnitManager* GetSurfaceXConverter() = 0;
    virtual UnitManager* GetSurfaceYConverter() = 0;
    virtual UnitManager* GetSurfaceZConverter() = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
