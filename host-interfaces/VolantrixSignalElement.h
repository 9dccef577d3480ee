#pragma once

#include "host-interfaces/DataElement.h"

namespace Vosk::Dodivizod::Analysis {

/// The signal of a dynamic acquisition: two measurements taken together, each with a raw mask, frames, a phase map, a
/// quadrant-check image and a synthetic null. Only the container holds this kind.
///
/// An operation that is named after an item is the `DataElement` operation for that item, with the same contract and
/// ownership. `index` is 0 or 1 and selects the measurement; another value gives `InvalidArgument`. Matrices and frames
/// are read whole.
class VolantrixSignalElement : public virtual DataElement {
public:
    ~VolantrixSignalElement() override;

    using DataElement::ReadFrameBuffer;
    using DataElement::WriteFrameBuffer;

    virtual void GetAcquisitionMaskDataAttributes(std::uint32_t index, PropertyBag* dataAttributes, bool keepExisting,
                                                  bool overwrite) = 0;
    virtual std::size_t GetAcquisitionMaskDataSize(std::uint32_t index) = 0;
    virtual bool HasAcquisitionMaskData(std::uint32_t index) = 0;
    virtual void ReadAcquisitionMaskData(std::uint32_t index, void* buffer, std::size_t size) = 0;
    virtual void SetAcquisitionMaskDataAttributes(std::uint32_t index, const PropertyBag* dataAttributes) = 0;
    virtual void WriteAcquisitionMaskData(std::uint32_t index, const void* buffer, std::size_t size) = 0;

    /// The groups are 0 "System", 1 "Volantrix", 2 "Measurement 1" and 3 "Measurement 2".
    virtual void GetGroupAttributes(std::uint32_t group, PropertyBag& bag, bool keepExisting, bool overwrite) = 0;
    virtual void SetGroupAttributes(std::uint32_t group, const PropertyBag& bag) = 0;

    virtual void GetFrameBufferDataContext(std::uint32_t index, Window2D** window, UnitNumber* lateralResolution,
                                           PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetFrameBufferDataContext(std::uint32_t index, DataContext& context, bool keepExisting,
                                           bool overwrite) = 0;
    virtual void SetFrameBufferDataContext(std::uint32_t index, const Window2D* window,
                                           const UnitNumber* lateralResolution, const PropertyBag* dataAttributes) = 0;
    virtual void SetFrameBufferDataContext(std::uint32_t index, const DataContext& context) = 0;
    virtual std::size_t GetFrameBufferDataSize(std::uint32_t index) = 0;
    virtual bool HasFrameBufferData(std::uint32_t index) = 0;
    virtual void ReadFrameBufferData(std::uint32_t index, void* buffer, std::size_t size) = 0;
    virtual void ReadFrameBuffer(std::uint32_t index, FrameBuffer& frameBuffer) = 0;
    virtual void WriteFrameBuffer(std::uint32_t index, const FrameBuffer& frameBuffer) = 0;

    virtual void GetPhaseMapDataContext(std::uint32_t index, Window2D** window, UnitNumber* lateralResolution,
                                        PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetPhaseMapDataContext(std::uint32_t index, DataContext& context, bool keepExisting,
                                        bool overwrite) = 0;
    virtual void SetPhaseMapDataContext(std::uint32_t index, const Window2D* window,
                                        const UnitNumber* lateralResolution, const PropertyBag* dataAttributes) = 0;
    virtual void SetPhaseMapDataContext(std::uint32_t index, const DataContext& context) = 0;
    virtual std::size_t GetPhaseMapDataSize(std::uint32_t index) = 0;
    virtual bool HasPhaseMapData(std::uint32_t index) = 0;
    virtual void ReadPhaseMapData(std::uint32_t index, void* buffer, std::size_t size) = 0;
    virtual void ReadPhaseMap(std::uint32_t index, DoubleMatrix2D& matrix) = 0;
    virtual void WritePhaseMap(std::uint32_t index, const DoubleMatrix2D& matrix) = 0;
    virtual UnitManager* GetPhaseMapXConverter(std::uint32_t index) = 0;
    virtual UnitManager* GetPhaseMapYConverter(std::uint32_t index) = 0;
    virtual UnitManager* GetPhaseMapZConverter(std::uint32_t index) = 0;

    virtual void GetQuadrantCheckDataAttributes(std::uint32_t index, PropertyBag* dataAttributes, bool keepExisting,
                                                bool overwrite) = 0;
    virtual std::size_t GetQuadrantCheckDataSize(std::uint32_t index) = 0;
    virtual int GetQuadrantCheckImageHeight(std::uint32_t index) = 0;
    virtual int GetQuadrantCheckImageStride(std::uint32_t index) = 0;
    virtual int GetQuadrantCheckImageWidth(std::uint32_t index) = 0;
    virtual bool HasQuadrantCheckData(std::uint32_t index) = 0;
    virtual void ReadQuadrantCheckImage(std::uint32_t index, void* buffer, int width, int height, int stride,
                                        bool swapRedBlue) = 0;
    virtual void SetQuadrantCheckDataAttributes(std::uint32_t index, const PropertyBag* dataAttributes) = 0;
    virtual void WriteQuadrantCheckImage(std::uint32_t index, const void* data, int width, int height, int stride,
                                         bool swapRedBlue) = 0;

    virtual void GetSyntheticNullDataContext(std::uint32_t index, Window2D** window, UnitNumber* lateralResolution,
                                             PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetSyntheticNullDataContext(std::uint32_t index, DataContext& context, bool keepExisting,
                                             bool overwrite) = 0;
    virtual void SetSyntheticNullDataContext(std::uint32_t index, const Window2D* window,
                                             const UnitNumber* lateralResolution,
                                             const PropertyBag* dataAttributes) = 0;
    virtual void SetSyntheticNullDataContext(std::uint32_t index, const DataContext& context) = 0;
    virtual std::size_t GetSyntheticNullDataSize(std::uint32_t index) = 0;
    virtual bool HasSyntheticNullData(std::uint32_t index) = 0;
    virtual void ReadSyntheticNullData(std::uint32_t index, void* buffer, std::size_t size) = 0;
    virtual void ReadSyntheticNull(std::uint32_t index, IntMatrix2D& matrix) = 0;
    virtual void WriteSyntheticNull(std::uint32_t index, const IntMatrix2D& matrix) = 0;
    virtual UnitManager* GetSyntheticNullXConverter(std::uint32_t index) = 0;
    virtual UnitManager* GetSyntheticNullYConverter(std::uint32_t index) = 0;
    virtual UnitManager* GetSyntheticNullZConverter(std::uint32_t index) = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
