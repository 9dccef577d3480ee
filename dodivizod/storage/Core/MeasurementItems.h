/*
 * Translates the operations that name a measurement's item into the generic ones that take the
 * item's name, so that a family implements just the generic set. Each forwarder passes its
 * arguments on unchanged and adds no check or status of its own; the outcome is that of the
 * generic call. Writing runs the other way: both forms of `WriteMeasurement` pack their arguments
 * into one `MeasurementData` for `WriteItems`, which the family supplies, with `RequireNewItems`
 * at hand to refuse clashes.
 */
#pragma once

#include "dodivizod/storage/Core/Host.h"
#include "dodivizod/storage/Core/Names.h"

namespace Vosk::Dodivizod::Storage {

/// The arguments of one `WriteMeasurement`. Any may be null; an intensity and frames never come together.
struct MeasurementData {
    // May accompany either an intensity or frames.
    const DoubleMatrix2D* surface = nullptr;
    // Null whenever the write came through the form that takes frames.
    const IntMatrix2D* intensity = nullptr;
    // Null whenever the write came through the form that takes an intensity.
    const FrameBuffer* frameBuffer = nullptr;
    // An element in its own right and not plain data, hence the pointer to a mutable object.
    MeasurementElement* systemError = nullptr;
};

/// A mixin for both families of element: each operation that is named after an item of a measurement is the generic
/// operation for that item.
class MeasurementItems : public MeasurementElement {
public:
    using MeasurementElement::ReadFrameBuffer;

    // The size goes on as given, so any check of it against the stored data is up to `ReadData`.
    void ReadFrameBufferData(void* buffer, std::size_t size) override { ReadData(names::frameBuffer, buffer, size); }
    void ReadFrameBuffer(FrameBuffer& frameBuffer, const Window2D* window) override {
        // The using-declaration keeps the overloads with a name visible; without it this override
        // would hide them. In an element built on `DataElementBase`, this call goes on to read at
        // `Resolution8`.
        ReadFrameBuffer(names::frameBuffer, frameBuffer, window);
    }
    std::size_t GetFrameBufferDataSize() override { return GetDataSize(names::frameBuffer); }
    void ReadIntensityData(void* buffer, std::size_t size) override { ReadData(names::intensity, buffer, size); }
    void ReadIntensity(IntMatrix2D& matrix, const Window2D* window) override {
        ReadIntMatrix(names::intensity, matrix, window);
    }
    std::size_t GetIntensityDataSize() override { return GetDataSize(names::intensity); }
    void ReadSurfaceData(void* buffer, std::size_t size) override { ReadData(names::surface, buffer, size); }
    void ReadSurface(DoubleMatrix2D& matrix, const Window2D* window) override {
        ReadDoubleMatrix(names::surface, matrix, window);
    }
    std::size_t GetSurfaceDataSize() override { return GetDataSize(names::surface); }

    // In an element built on `DataElementBase`, these four answer whether the node has a link of
    // that name. They read no data, and they reset the status.
    bool HasFrameBufferData() override { return HasData(names::frameBuffer); }
    bool HasIntensityData() override { return HasData(names::intensity); }
    bool HasSurfaceData() override { return HasData(names::surface); }
    // True means that the link exists. `FindSystemError` can still answer null if no measurement
    // is bound to the target.
    bool HasSystemErrorData() override { return HasData(names::systemError); }

    // The item's name goes between the attributes and the two flags, the place where the generic
    // overload expects it.
    void GetFrameBufferDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                   bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, names::frameBuffer, keepExisting, overwrite);
    }
    // `DataElementBase` unpacks the context and goes on to the overload with separate pointers, so
    // both forms end in the same code.
    void GetFrameBufferDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::frameBuffer, keepExisting, overwrite);
    }
    void GetIntensityDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                 bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, names::intensity, keepExisting, overwrite);
    }
    void GetIntensityDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::intensity, keepExisting, overwrite);
    }
    void GetSurfaceDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                               bool keepExisting, bool overwrite) override {
        GetDataContext(window, lateralResolution, dataAttributes, names::surface, keepExisting, overwrite);
    }
    void GetSurfaceDataContext(DataContext& context, bool keepExisting, bool overwrite) override {
        GetDataContext(context, names::surface, keepExisting, overwrite);
    }

    // As with reading, the name comes last here because the setters take no flags.
    void SetFrameBufferDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                   const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, names::frameBuffer);
    }
    void SetFrameBufferDataContext(const DataContext& context) override { SetDataContext(context, names::frameBuffer); }
    void SetIntensityDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                 const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, names::intensity);
    }
    void SetIntensityDataContext(const DataContext& context) override { SetDataContext(context, names::intensity); }
    void SetSurfaceDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                               const PropertyBag* dataAttributes) override {
        SetDataContext(window, lateralResolution, dataAttributes, names::surface);
    }
    void SetSurfaceDataContext(const DataContext& context) override { SetDataContext(context, names::surface); }

    // Converters are offered for the intensity and the surface; frames have none of their own
    // here.
    UnitManager* GetIntensityXConverter() override { return GetXConverter(names::intensity); }
    UnitManager* GetIntensityYConverter() override { return GetYConverter(names::intensity); }
    UnitManager* GetIntensityZConverter() override { return GetZConverter(names::intensity); }
    UnitManager* GetSurfaceXConverter() override { return GetXConverter(names::surface); }
    UnitManager* GetSurfaceYConverter() override { return GetYConverter(names::surface); }
    UnitManager* GetSurfaceZConverter() override { return GetZConverter(names::surface); }

    // Final, like the form below, so an override cannot bypass `WriteItems`. A literal `nullptr`
    // as second argument fits both forms equally and is ambiguous; a typed pointer selects one.
    void WriteMeasurement(const DoubleMatrix2D* surface, const FrameBuffer* frameBuffer,
                          MeasurementElement* systemError) final {
        // The values follow the field order of `MeasurementData`, so the fields cannot be
        // reordered alone. The null in second place is what keeps an intensity and frames from
        // coming together.
        WriteItems({surface, nullptr, frameBuffer, systemError});
    }
    void WriteMeasurement(const DoubleMatrix2D* surface, const IntMatrix2D* intensity,
                          MeasurementElement* systemError) final {
        // Here the third place, the frames, is null.
        WriteItems({surface, intensity, nullptr, systemError});
    }

protected:
    /// Both forms of `WriteMeasurement`; it sets the element's status.
    virtual void WriteItems(const MeasurementData& data) = 0;
    /// Refuses an item that the element holds (`ItemPresent`) or that excludes one it holds (`ConflictingData`).
    void RequireNewItems(const MeasurementData& data);
};

}  // namespace Vosk::Dodivizod::Storage
