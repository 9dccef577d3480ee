/*
 * Declares how the frames of a scan and the four maps derived from them are stored and read back.
 * `WriteAcquisition` takes any selection of the items in one `AcquisitionData`; each item then has
 * its own group of operations for its context, size, presence, raw bytes and typed data. The
 * groups of the maps are alike, so a change to one normally concerns the others. The group of the
 * frames has two typed reads and no converters. All operations declared here are pure virtual, so
 * storage and state lie with the implementing class.
 */
#pragma once

#include "host-interfaces/DataElement.h"

namespace Vosk::Dodivizod::Analysis {

/// The items of one `WriteAcquisition`; any of them may be null.
struct AcquisitionData {
    // Null means not given, so `{.mask = &mask}` writes one item and leaves four alone. Designated
    // initialisers must follow the order of declaration: moving `contrast` before `frameBuffer`
    // would break a caller that names the two in the present order.
    const FrameBuffer* frameBuffer = nullptr;
    const IntMatrix2D* peakFrame = nullptr;
    const IntMatrix2D* contrast = nullptr;
    const IntMatrix2D* mask = nullptr;
    const IntMatrix2D* dispersionRegionMap = nullptr;
};

/// The camera frames of a white-light scan, with four integer maps that were derived from them.
///
/// An operation that is named after an item is the `DataElement` operation for that item, with the same contract and
/// ownership. The maps are read over the requested window widened to the 4-pixel grid, as the frames are allocated.
class AcquisitionElement : public virtual DataElement {
public:
    ~AcquisitionElement() override;

    using DataElement::ReadFrameBuffer;

    // The double pointer lets the call hand back a window object, whereas the resolution and the
    // attributes are filled into objects of the caller.
    virtual void GetContrastDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                        bool keepExisting, bool overwrite) = 0;
    // Two adjacent flags of the same type can be swapped unnoticed; `keepExisting` comes first in
    // every group.
    virtual void GetContrastDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void SetContrastDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                        const PropertyBag* dataAttributes) = 0;
    virtual void SetContrastDataContext(const DataContext& context) = 0;
    // Ask for this before the raw read, whose buffer the caller has to provide.
    virtual std::size_t GetContrastDataSize() = 0;
    // Tells whether a write may still bring this item: an element that was written with frames and
    // contrast accepts a mask later, but not a second contrast.
    virtual bool HasContrastData() = 0;
    virtual void ReadContrastData(void* buffer, std::size_t size) = 0;
    // A null window reads the whole map. Widening can make the matrix larger than the window:
    // pixels 5 to 11 become 4 to 11, eight instead of seven. Take positions from the matrix's own
    // bounds.
    virtual void ReadContrast(IntMatrix2D& matrix, const Window2D* window) = 0;
    // The raw pointer does not show who deletes the converter. The fuzz harness deletes those that
    // the matching `DataElement` getters return for HDF5, but not those of other formats.
    virtual UnitManager* GetContrastXConverter() = 0;
    virtual UnitManager* GetContrastYConverter() = 0;
    virtual UnitManager* GetContrastZConverter() = 0;

    virtual void GetDispersionRegionMapDataContext(Window2D** window, UnitNumber* lateralResolution,
                                                   PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetDispersionRegionMapDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void SetDispersionRegionMapDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                                   const PropertyBag* dataAttributes) = 0;
    virtual void SetDispersionRegionMapDataContext(const DataContext& context) = 0;
    virtual std::size_t GetDispersionRegionMapDataSize() = 0;
    virtual bool HasDispersionRegionMapData() = 0;
    virtual void ReadDispersionRegionMapData(void* buffer, std::size_t size) = 0;
    virtual void ReadDispersionRegionMap(IntMatrix2D& matrix, const Window2D* window) = 0;
    virtual UnitManager* GetDispersionRegionMapXConverter() = 0;
    virtual UnitManager* GetDispersionRegionMapYConverter() = 0;
    virtual UnitManager* GetDispersionRegionMapZConverter() = 0;

    virtual void GetFrameBufferDataContext(Window2D** window, UnitNumber* lateralResolution,
                                           PropertyBag* dataAttributes, bool keepExisting, bool overwrite) = 0;
    virtual void GetFrameBufferDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void SetFrameBufferDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                           const PropertyBag* dataAttributes) = 0;
    virtual void SetFrameBufferDataContext(const DataContext& context) = 0;
    virtual std::size_t GetFrameBufferDataSize() = 0;
    virtual bool HasFrameBufferData() = 0;
    virtual void ReadFrameBufferData(void* buffer, std::size_t size) = 0;
    // Declaring this name here would hide the base's overloads that take an item's name; the
    // using-declaration at the top of the class keeps them callable.
    virtual void ReadFrameBuffer(FrameBuffer& frameBuffer, ElementRes resolution, const Window2D* window) = 0;
    virtual void ReadFrameBuffer(FrameBuffer& frameBuffer, const Window2D* window) = 0;

    virtual void GetMaskDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                    bool keepExisting, bool overwrite) = 0;
    virtual void GetMaskDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void SetMaskDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                    const PropertyBag* dataAttributes) = 0;
    virtual void SetMaskDataContext(const DataContext& context) = 0;
    virtual std::size_t GetMaskDataSize() = 0;
    // Items can arrive in separate writes, so the presence of another map says nothing about the
    // mask.
    virtual bool HasMaskData() = 0;
    virtual void ReadMaskData(void* buffer, std::size_t size) = 0;
    virtual void ReadMask(IntMatrix2D& matrix, const Window2D* window) = 0;
    virtual UnitManager* GetMaskXConverter() = 0;
    virtual UnitManager* GetMaskYConverter() = 0;
    virtual UnitManager* GetMaskZConverter() = 0;

    virtual void GetPeakFrameDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                         bool keepExisting, bool overwrite) = 0;
    virtual void GetPeakFrameDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    virtual void SetPeakFrameDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                         const PropertyBag* dataAttributes) = 0;
    virtual void SetPeakFrameDataContext(const DataContext& context) = 0;
    virtual std::size_t GetPeakFrameDataSize() = 0;
    virtual bool HasPeakFrameData() = 0;
    virtual void ReadPeakFrameData(void* buffer, std::size_t size) = 0;
    // Despite its name the item is an integer matrix, not a `FrameBuffer`, so it is read without a
    // resolution.
    virtual void ReadPeakFrame(IntMatrix2D& matrix, const Window2D* window) = 0;
    virtual UnitManager* GetPeakFrameXConverter() = 0;
    virtual UnitManager* GetPeakFrameYConverter() = 0;
    virtual UnitManager* GetPeakFrameZConverter() = 0;

    /// Writes the items that `data` gives: at least one (else `DataMissing`), and none that the element holds (else
    /// `ItemPresent`).
    virtual void WriteAcquisition(const AcquisitionData& data) = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
