/*
 * Maps the numbered items of a signal's measurements onto the inherited operations that take an
 * item name. A named method passes its index, an item constant and a lambda to ForItem, which
 * builds the full name, stops if the index is invalid, and otherwise runs the lambda with that
 * name. The class keeps no data of its own; the outcome of the index check travels through the
 * status of the element. A default result such as zero, false or null can therefore also mean a
 * bad index, and callers have to look at the status to tell. Attribute groups bypass ForItem and
 * have a numbering of their own.
 */
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/Hdf5DataElement.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// A Volantrix signal in a container file. Each named operation is the generic one for an item such as
/// "Measurement 2.PhaseMap"; each attribute group is a property bag.
class Hdf5VolantrixSignalElement final : public Hdf5DataElement, public VolantrixSignalElement {
    // Joins the prefix of the measurement and the item with a dot, and throws for an index beyond
    // the last prefix. It is therefore called inside Perform.
    static std::string MakeMeasurementItemName(std::uint32_t index, const char* item);

    /// Calls a host operation with the name of the item, unless `index` selects no measurement.
    template <class Operation>
    std::invoke_result_t<Operation, ItemName> ForItem(std::uint32_t index, const char* item, Operation operation) {
        // Only the making of the name runs inside this Perform, which turns the exception for a
        // bad index into a status. The string is a local that outlives the operation, so the
        // lambda may use the name throughout its run.
        const std::string name = Perform([&] { return MakeMeasurementItemName(index, item); });
        // The status is read straight after Perform, before another call can change it. The empty
        // parentheses give a zero value of whatever the operation returns: 0 for a size, false for
        // a bool, null for a converter pointer. For an operation returning void the expression is
        // valid too, so one template serves all methods.
        if (OwnStatus().IsFailure()) return std::invoke_result_t<Operation, ItemName>();
        // Runs after the Perform above has ended, so the inherited operation is not nested inside
        // it.
        return operation(name);
    }

public:
    using Hdf5DataElement::Hdf5DataElement;
    using Hdf5DataElement::ReadFrameBuffer;
    using Hdf5DataElement::WriteFrameBuffer;

    // The group is not a measurement index. An index of 0 or 1 passed here by mistake would be
    // accepted and select one of the two fixed groups instead of a measurement.
    void GetGroupAttributes(std::uint32_t group, PropertyBag& bag, bool keepExisting, bool overwrite) override;
    // Has no flags for existing entries, unlike the getter, where keepExisting and overwrite are
    // handed on to the export into the bag.
    void SetGroupAttributes(std::uint32_t group, const PropertyBag& bag) override;

    // The mask has attributes but no window or lateral resolution in this interface, so null is
    // passed for both. The lambda captures by reference, which is sound because ForItem calls it
    // before returning and does not store it.
    void GetAcquisitionMaskDataAttributes(std::uint32_t index, PropertyBag* dataAttributes, bool keepExisting,
                                          bool overwrite) override {
        ForItem(index, names::acquisitionMask, [&](ItemName name) {
            GetDataContext(nullptr, nullptr, dataAttributes, name, keepExisting, overwrite);
        });
    }
    // A result of 0 can come from an invalid index, so check the status before using it to
    // allocate a buffer.
    std::size_t GetAcquisitionMaskDataSize(std::uint32_t index) override {
        return ForItem(index, names::acquisitionMask, [&](ItemName name) { return GetDataSize(name); });
    }
    bool HasAcquisitionMaskData(std::uint32_t index) override {
        return ForItem(index, names::acquisitionMask, [&](ItemName name) { return HasData(name); });
    }
    // With an invalid index the lambda does not run and the buffer keeps its former content, so
    // the caller must not take that content for mask data.
    void ReadAcquisitionMaskData(std::uint32_t index, void* buffer, std::size_t size) override {
        ForItem(index, names::acquisitionMask, [&](ItemName name) { ReadData(name, buffer, size); });
    }
    void SetAcquisitionMaskDataAttributes(std::uint32_t index, const PropertyBag* dataAttributes) override {
        ForItem(index, names::acquisitionMask,
                [&](ItemName name) { SetDataContext(nullptr, nullptr, dataAttributes, name); });
    }
    void WriteAcquisitionMaskData(std::uint32_t index, const void* buffer, std::size_t size) override {
        ForItem(index, names::acquisitionMask, [&](ItemName name) { WriteData(name, buffer, size); });
    }

    // Unlike the mask, the frame buffer has a full context, so the window and resolution pointers
    // of the caller are handed on.
    void GetFrameBufferDataContext(std::uint32_t index, Window2D** window, UnitNumber* lateralResolution,
                                   PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        ForItem(index, names::frameBuffer, [&](ItemName name) {
            GetDataContext(window, lateralResolution, dataAttributes, name, keepExisting, overwrite);
        });
    }
    void GetFrameBufferDataContext(std::uint32_t index, DataContext& context, bool keepExisting,
                                   bool overwrite) override {
        ForItem(index, names::frameBuffer,
                [&](ItemName name) { GetDataContext(context, name, keepExisting, overwrite); });
    }
    void SetFrameBufferDataContext(std::uint32_t index, const Window2D* window, const UnitNumber* lateralResolution,
                                   const PropertyBag* dataAttributes) override {
        ForItem(index, names::frameBuffer,
                [&](ItemName name) { SetDataContext(window, lateralResolution, dataAttributes, name); });
    }
    // With an invalid index nothing is forwarded, so no context is set under a wrong name.
    void SetFrameBufferDataContext(std::uint32_t index, const DataContext& context) override {
        ForItem(index, names::frameBuffer, [&](ItemName name) { SetDataContext(context, name); });
    }
    std::size_t GetFrameBufferDataSize(std::uint32_t index) override {
        return ForItem(index, names::frameBuffer, [&](ItemName name) { return GetDataSize(name); });
    }
    bool HasFrameBufferData(std::uint32_t index) override {
        return ForItem(index, names::frameBuffer, [&](ItemName name) { return HasData(name); });
    }
    void ReadFrameBufferData(std::uint32_t index, void* buffer, std::size_t size) override {
        ForItem(index, names::frameBuffer, [&](ItemName name) { ReadData(name, buffer, size); });
    }
    // Declaring this name here would hide the inherited overloads. The using-declaration above
    // brings them back, and the lambda needs it: its call with three arguments means the inherited
    // method.
    void ReadFrameBuffer(std::uint32_t index, FrameBuffer& frameBuffer) override {
        ForItem(index, names::frameBuffer, [&](ItemName name) { ReadFrameBuffer(name, frameBuffer, nullptr); });
    }
    // The inherited overload also takes two arguments, so the type of the first one decides. An
    // ItemName leads to the base class, while passing the index again would call this method
    // endlessly.
    void WriteFrameBuffer(std::uint32_t index, const FrameBuffer& frameBuffer) override {
        ForItem(index, names::frameBuffer, [&](ItemName name) { WriteFrameBuffer(name, frameBuffer); });
    }

    // Phase map methods follow the frame buffer pattern and add converters. Only the item constant
    // ties them together, so a copied method with the wrong constant would compile and work on
    // another item.
    void GetPhaseMapDataContext(std::uint32_t index, Window2D** window, UnitNumber* lateralResolution,
                                PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        ForItem(index, names::phaseMap, [&](ItemName name) {
            GetDataContext(window, lateralResolution, dataAttributes, name, keepExisting, overwrite);
        });
    }
    void GetPhaseMapDataContext(std::uint32_t index, DataContext& context, bool keepExisting, bool overwrite) override {
        ForItem(index, names::phaseMap, [&](ItemName name) { GetDataContext(context, name, keepExisting, overwrite); });
    }
    void SetPhaseMapDataContext(std::uint32_t index, const Window2D* window, const UnitNumber* lateralResolution,
                                const PropertyBag* dataAttributes) override {
        ForItem(index, names::phaseMap,
                [&](ItemName name) { SetDataContext(window, lateralResolution, dataAttributes, name); });
    }
    void SetPhaseMapDataContext(std::uint32_t index, const DataContext& context) override {
        ForItem(index, names::phaseMap, [&](ItemName name) { SetDataContext(context, name); });
    }
    std::size_t GetPhaseMapDataSize(std::uint32_t index) override {
        return ForItem(index, names::phaseMap, [&](ItemName name) { return GetDataSize(name); });
    }
    bool HasPhaseMapData(std::uint32_t index) override {
        return ForItem(index, names::phaseMap, [&](ItemName name) { return HasData(name); });
    }
    void ReadPhaseMapData(std::uint32_t index, void* buffer, std::size_t size) override {
        ForItem(index, names::phaseMap, [&](ItemName name) { ReadData(name, buffer, size); });
    }
    // Null is passed as the last argument because this method offers the caller no window to
    // choose.
    void ReadPhaseMap(std::uint32_t index, DoubleMatrix2D& matrix) override {
        ForItem(index, names::phaseMap, [&](ItemName name) { ReadDoubleMatrix(name, matrix, nullptr); });
    }
    // Uses the double matrix call, as ReadPhaseMap does; the two have to stay a pair.
    void WritePhaseMap(std::uint32_t index, const DoubleMatrix2D& matrix) override {
        ForItem(index, names::phaseMap, [&](ItemName name) { WriteDoubleMatrix(name, matrix); });
    }
    // Returns null for an invalid index, so the pointer needs a check before use. The same goes
    // for the Y and Z converters.
    UnitManager* GetPhaseMapXConverter(std::uint32_t index) override {
        return ForItem(index, names::phaseMap, [&](ItemName name) { return GetXConverter(name); });
    }
    UnitManager* GetPhaseMapYConverter(std::uint32_t index) override {
        return ForItem(index, names::phaseMap, [&](ItemName name) { return GetYConverter(name); });
    }
    UnitManager* GetPhaseMapZConverter(std::uint32_t index) override {
        return ForItem(index, names::phaseMap, [&](ItemName name) { return GetZConverter(name); });
    }

    // The quadrant check is handled as an image. It has attributes but no window or resolution
    // here, and neither a raw buffer nor a matrix form.
    void GetQuadrantCheckDataAttributes(std::uint32_t index, PropertyBag* dataAttributes, bool keepExisting,
                                        bool overwrite) override {
        ForItem(index, names::quadrantCheck, [&](ItemName name) {
            GetDataContext(nullptr, nullptr, dataAttributes, name, keepExisting, overwrite);
        });
    }
    std::size_t GetQuadrantCheckDataSize(std::uint32_t index) override {
        return ForItem(index, names::quadrantCheck, [&](ItemName name) { return GetDataSize(name); });
    }
    // Height, stride and width can be asked for before ReadQuadrantCheckImage, which takes all
    // three as arguments. An invalid index gives 0 for each of them.
    int GetQuadrantCheckImageHeight(std::uint32_t index) override {
        return ForItem(index, names::quadrantCheck, [&](ItemName name) { return GetImageHeight(name); });
    }
    int GetQuadrantCheckImageStride(std::uint32_t index) override {
        return ForItem(index, names::quadrantCheck, [&](ItemName name) { return GetImageStride(name); });
    }
    int GetQuadrantCheckImageWidth(std::uint32_t index) override {
        return ForItem(index, names::quadrantCheck, [&](ItemName name) { return GetImageWidth(name); });
    }
    bool HasQuadrantCheckData(std::uint32_t index) override {
        return ForItem(index, names::quadrantCheck, [&](ItemName name) { return HasData(name); });
    }
    // Width, height and stride are all int, so a wrong order would compile. Keep them in this
    // sequence from the signature to the inherited call.
    void ReadQuadrantCheckImage(std::uint32_t index, void* buffer, int width, int height, int stride,
                                bool swapRedBlue) override {
        ForItem(index, names::quadrantCheck,
                [&](ItemName name) { ReadImage(name, buffer, width, height, stride, swapRedBlue); });
    }
    void SetQuadrantCheckDataAttributes(std::uint32_t index, const PropertyBag* dataAttributes) override {
        ForItem(index, names::quadrantCheck,
                [&](ItemName name) { SetDataContext(nullptr, nullptr, dataAttributes, name); });
    }
    // The swapRedBlue flag is handed on as given, here and in the read method. Each call states it
    // anew, since this class does not remember what was chosen before.
    void WriteQuadrantCheckImage(std::uint32_t index, const void* data, int width, int height, int stride,
                                 bool swapRedBlue) override {
        ForItem(index, names::quadrantCheck,
                [&](ItemName name) { WriteImage(name, data, width, height, stride, swapRedBlue); });
    }

    // The synthetic null offers the same set of methods as the phase map but holds integers
    // instead of doubles.
    void GetSyntheticNullDataContext(std::uint32_t index, Window2D** window, UnitNumber* lateralResolution,
                                     PropertyBag* dataAttributes, bool keepExisting, bool overwrite) override {
        ForItem(index, names::syntheticNull, [&](ItemName name) {
            GetDataContext(window, lateralResolution, dataAttributes, name, keepExisting, overwrite);
        });
    }
    void GetSyntheticNullDataContext(std::uint32_t index, DataContext& context, bool keepExisting,
                                     bool overwrite) override {
        ForItem(index, names::syntheticNull,
                [&](ItemName name) { GetDataContext(context, name, keepExisting, overwrite); });
    }
    void SetSyntheticNullDataContext(std::uint32_t index, const Window2D* window, const UnitNumber* lateralResolution,
                                     const PropertyBag* dataAttributes) override {
        ForItem(index, names::syntheticNull,
                [&](ItemName name) { SetDataContext(window, lateralResolution, dataAttributes, name); });
    }
    void SetSyntheticNullDataContext(std::uint32_t index, const DataContext& context) override {
        ForItem(index, names::syntheticNull, [&](ItemName name) { SetDataContext(context, name); });
    }
    std::size_t GetSyntheticNullDataSize(std::uint32_t index) override {
        return ForItem(index, names::syntheticNull, [&](ItemName name) { return GetDataSize(name); });
    }
    bool HasSyntheticNullData(std::uint32_t index) override {
        return ForItem(index, names::syntheticNull, [&](ItemName name) { return HasData(name); });
    }
    void ReadSyntheticNullData(std::uint32_t index, void* buffer, std::size_t size) override {
        ForItem(index, names::syntheticNull, [&](ItemName name) { ReadData(name, buffer, size); });
    }
    // Integer counterpart of ReadPhaseMap. The matrix type has to match WriteSyntheticNull, so
    // changing one means changing both.
    void ReadSyntheticNull(std::uint32_t index, IntMatrix2D& matrix) override {
        ForItem(index, names::syntheticNull, [&](ItemName name) { ReadIntMatrix(name, matrix, nullptr); });
    }
    void WriteSyntheticNull(std::uint32_t index, const IntMatrix2D& matrix) override {
        ForItem(index, names::syntheticNull, [&](ItemName name) { WriteIntMatrix(name, matrix); });
    }
    // The converter belongs to one item of one measurement, since both are part of the name. For
    // index 0 and index 1 the lookups use different names.
    UnitManager* GetSyntheticNullXConverter(std::uint32_t index) override {
        return ForItem(index, names::syntheticNull, [&](ItemName name) { return GetXConverter(name); });
    }
    UnitManager* GetSyntheticNullYConverter(std::uint32_t index) override {
        return ForItem(index, names::syntheticNull, [&](ItemName name) { return GetYConverter(name); });
    }
    UnitManager* GetSyntheticNullZConverter(std::uint32_t index) override {
        return ForItem(index, names::syntheticNull, [&](ItemName name) { return GetZConverter(name); });
    }
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
