/*
 * Forwards calls named after an item, such as contrast or mask, to the generic calls that it
 * inherits, adding the item's name. Four of the names are constants; that of the dispersion region
 * map comes in through the constructor, because it depends on the family. Integer maps are read
 * through `ReadMap`, which aligns the window first, while frame buffers and raw data bypass it.
 * Derived classes can check a record of new items with `RequireNewItems`, which looks for the same
 * names as the calls here.
 */
#pragma once

#include "dodivizod/storage/Core/Host.h"
#include "dodivizod/storage/Core/Names.h"

namespace Vosk::Dodivizod::Storage {

/// A mixin for both families of element: each operation that is named after an item of an acquisition is the generic
/// operation for that item.
class AcquisitionItems : public AcquisitionElement {
public:
    /// The two families store the dispersion region map under different names.
    explicit AcquisitionItems(const char* dispersionMapName) : dispersionMapName_(dispersionMapName) {}

    using AcquisitionElement::ReadFrameBuffer;

    void GetContrastDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                bool keepExisting, bool overwrite) override {
        // The name goes in ahead of the two flags. Both flags are bools, so swapping them would
        // still compile.
        GetDataContext(window, lateralResolution, dataAttributes, names::contrast, keepExisting, overwrite);
    }
    void GetContrastDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        // The context is passed on whole to the generic overload that takes one. It does not go
        // through the overload above, so the two meet only in the generic calls, if at all.
        GetDataContext(context, names::contrast, keepExisting, overwrite);
    }
    void SetContrastDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                const PropertyBag* dataAttributes) override {
        // Null pointers are not tested here; they reach the generic call as they are, and their
        // meaning is settled there.
        SetDataContext(window, lateralResolution, dataAttributes, names::contrast);
    }
    void SetContrastDataContext(const DataContext& context) override { SetDataContext(context, names::contrast); }
    std::size_t GetContrastDataSize() override { return GetDataSize(names::contrast); }
    bool HasContrastData() override { return HasData(names::contrast); }
    // Takes no window, so nothing is aligned here: buffer and size go to `ReadData` unchanged,
    // unlike the matrix read below.
    void ReadContrastData(void* buffer, std::size_t size) override { ReadData(names::contrast, buffer, size); }
    void ReadContrast(IntMatrix2D& matrix, const Window2D* window) override {
        // A window that is given is replaced by its quad-aligned form, so the region asked of
        // `ReadIntMatrix` may differ from the caller's. A null window stays null.
        ReadMap(names::contrast, matrix, window);
    }
    // The three converters differ only in their axis. The pointer is handed on as the generic call
    // returns it; nothing here keeps or frees it.
    UnitManager* GetContrastXConverter() override { return GetXConverter(names::contrast); }
    UnitManager* GetContrastYConverter() override { return GetYConverter(names::contrast); }
    UnitManager* GetContrastZConverter() override { return GetZConverter(names::contrast); }

    void GetDispersionRegionMapDataContext(Window2D** window, UnitNumber* lateralResolution,
                                           PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        // Uses the member and no constant from `names`: with a constant, one of the two families
        // would look for its map under the other's name. The same holds for the other calls of
        // this group.
        GetDataContext(window, lateralResolution, dataAttributes, dispersionMapName_, keepExisting, overwrite);
    }
    void GetDispersionRegionMapDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, dispersionMapName_, keepExisting, overwrite);
    }
    void SetDispersionRegionMapDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                           const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, dispersionMapName_);
    }
    void SetDispersionRegionMapDataContext(const DataContext& context) override {
        SetDataContext(context, dispersionMapName_);
    }
    std::size_t GetDispersionRegionMapDataSize() override { return GetDataSize(dispersionMapName_); }
    // `RequireNewItems` asks the same question with the same name, so when this is true, a record
    // that brings a dispersion region map fails with `ItemPresent`.
    bool HasDispersionRegionMapData() override { return HasData(dispersionMapName_); }
    void ReadDispersionRegionMapData(void* buffer, std::size_t size) override {
        ReadData(dispersionMapName_, buffer, size);
    }
    void ReadDispersionRegionMap(IntMatrix2D& matrix, const Window2D* window) override {
        // `ReadMap` takes a `std::string`, so the stored pointer becomes a temporary string that
        // lives until the call returns.
        ReadMap(dispersionMapName_, matrix, window);
    }
    UnitManager* GetDispersionRegionMapXConverter() override { return GetXConverter(dispersionMapName_); }
    UnitManager* GetDispersionRegionMapYConverter() override { return GetYConverter(dispersionMapName_); }
    UnitManager* GetDispersionRegionMapZConverter() override { return GetZConverter(dispersionMapName_); }

    void GetFrameBufferDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                   bool keepExisting, bool overwrite) override {
        // The context of a frame buffer takes the same route as that of a map; the two part ways
        // only when the content is read as an object.
        GetDataContext(window, lateralResolution, dataAttributes, names::frameBuffer, keepExisting, overwrite);
    }
    void GetFrameBufferDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::frameBuffer, keepExisting, overwrite);
    }
    void SetFrameBufferDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                   const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, names::frameBuffer);
    }
    void SetFrameBufferDataContext(const DataContext& context) override { SetDataContext(context, names::frameBuffer); }
    std::size_t GetFrameBufferDataSize() override { return GetDataSize(names::frameBuffer); }
    bool HasFrameBufferData() override { return HasData(names::frameBuffer); }
    void ReadFrameBufferData(void* buffer, std::size_t size) override { ReadData(names::frameBuffer, buffer, size); }
    void ReadFrameBuffer(FrameBuffer& frameBuffer, ElementRes resolution, const Window2D* window) override {
        // The name as first argument selects the inherited overload. The using declaration at the
        // top of the class keeps that overload visible, as the overrides declared here would
        // otherwise hide it. The window is passed on without the alignment that maps get.
        ReadFrameBuffer(names::frameBuffer, frameBuffer, resolution, window);
    }
    void ReadFrameBuffer(FrameBuffer& frameBuffer, const Window2D* window) override {
        // No resolution is filled in here; the choice is left to the generic overload without one.
        ReadFrameBuffer(names::frameBuffer, frameBuffer, window);
    }

    void GetMaskDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                            bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, names::mask, keepExisting, overwrite);
    }
    void GetMaskDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::mask, keepExisting, overwrite);
    }
    void SetMaskDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                            const PropertyBag* dataAttributes) override {
        // The data attributes travel with the window and the resolution in one call, so this class
        // never sets a part of the context on its own.
        SetDataContext(window, lateralResolution, dataAttributes, names::mask);
    }
    void SetMaskDataContext(const DataContext& context) override { SetDataContext(context, names::mask); }
    std::size_t GetMaskDataSize() override { return GetDataSize(names::mask); }
    bool HasMaskData() override { return HasData(names::mask); }
    void ReadMaskData(void* buffer, std::size_t size) override { ReadData(names::mask, buffer, size); }
    // The same window gives the mask, the contrast and the peak frame the same aligned region,
    // because they share `ReadMap`. Keep them together if the alignment changes.
    void ReadMask(IntMatrix2D& matrix, const Window2D* window) override { ReadMap(names::mask, matrix, window); }
    UnitManager* GetMaskXConverter() override { return GetXConverter(names::mask); }
    UnitManager* GetMaskYConverter() override { return GetYConverter(names::mask); }
    UnitManager* GetMaskZConverter() override { return GetZConverter(names::mask); }

    void GetPeakFrameDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                 bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, names::peakFrame, keepExisting, overwrite);
    }
    void GetPeakFrameDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::peakFrame, keepExisting, overwrite);
    }
    void SetPeakFrameDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                 const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, names::peakFrame);
    }
    void SetPeakFrameDataContext(const DataContext& context) override { SetDataContext(context, names::peakFrame); }
    std::size_t GetPeakFrameDataSize() override { return GetDataSize(names::peakFrame); }
    bool HasPeakFrameData() override { return HasData(names::peakFrame); }
    void ReadPeakFrameData(void* buffer, std::size_t size) override { ReadData(names::peakFrame, buffer, size); }
    void ReadPeakFrame(IntMatrix2D& matrix, const Window2D* window) override {
        // Despite its name, a peak frame is read like a map, as an integer matrix with an aligned
        // window and without a resolution, and not like a frame buffer.
        ReadMap(names::peakFrame, matrix, window);
    }
    UnitManager* GetPeakFrameXConverter() override { return GetXConverter(names::peakFrame); }
    UnitManager* GetPeakFrameYConverter() override { return GetYConverter(names::peakFrame); }
    UnitManager* GetPeakFrameZConverter() override { return GetZConverter(names::peakFrame); }

protected:
    /// Refuses an item that the element holds (`ItemPresent`) and a record without items (`DataMissing`).
    void RequireNewItems(const AcquisitionData& data);

private:
    // The one place in this class that calls `ReadIntMatrix`, so that no map can miss the
    // alignment.
    void ReadMap(const std::string& name, IntMatrix2D& matrix, const Window2D* window);

    // Only the pointer is kept, so the text must outlive this object, as a string literal does. It
    // must not be null, since strings are built from it.
    const char* dispersionMapName_;
};

}  // namespace Vosk::Dodivizod::Storage
