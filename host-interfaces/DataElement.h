#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host-interfaces/DataAttributes.h"
#include "host-interfaces/IOChunker.h"
#include "host-interfaces/data/DataContext.h"
#include "host-interfaces/data/DataMatrix2D.h"
#include "host-interfaces/data/FrameBuffer.h"

namespace Vosk::Dodivizod::Analysis {

namespace DataElementCategories {

/// The kinds of element. Each has an interface that derives from `DataElement`.
enum DataElementCategory : std::uint32_t {
    Unknown = 0,
    Measurement = 1,
    Acquisition = 2,
    Sequence = 3,
    SystemCharacterization = 4,
    VolantrixSignal = 5,
};

}  // namespace DataElementCategories

namespace ElementDataTypes {

/// How a data item is stored.
enum ElementDataType : std::uint32_t {
    Missing = 0,
    DoubleMatrix = 1,
    IntMatrix = 2,
    Frames = 3,
    Blob = 4,
    Image = 5,
};

}  // namespace ElementDataTypes

using DataElementCategories::DataElementCategory;
using ElementDataTypes::ElementDataType;

class DataFiler;

/// A set of named data items with their attributes. The filer owns it until `Close`. Item names are
/// compared without regard to case.
///
/// Reading needs a readable file (else `WriteOnly` or `NotOpen`), the item (`NoSuchItem`) and its data type
/// (`WrongDataType`); writing needs a writable file (else `ReadOnly` or `NotOpen`). Only the container takes
/// the generic writes below; the other formats answer `NotSupported` and are written through
/// `WriteMeasurement` or `WriteAcquisition`.
///
/// A matrix read resizes the matrix to the part of the item inside `window` (null: all of it), gives its
/// converters the stored parameters, such as the wavelength, and converts the values to its Z unit.
class DataElement : public virtual ManagedReferenceHolder {
public:
    ~DataElement() override;

    /// Hands the item's bytes to `chunker`.
    virtual void ReadData(const std::string& name, IOChunker& chunker) = 0;
    /// Copies the item's bytes, unconverted; `size` comes from `GetDataSize`.
    virtual void ReadData(const std::string& name, void* buffer, std::size_t size) = 0;
    virtual void ReadIntMatrix(const std::string& name, IntMatrix2D& matrix, const Window2D* window) = 0;
    /// Fills `height` rows of `width` three-byte pixels, `stride` bytes apart; the three must be the stored
    /// ones. With `swapRedBlue` the caller's pixels are blue, green, red.
    virtual void ReadImage(const std::string& name, void* buffer, int width, int height, int stride,
                           bool swapRedBlue) = 0;
    /// Reallocates `frameBuffer` at `resolution` or at the stored one, whichever is higher.
    virtual void ReadFrameBuffer(const std::string& name, FrameBuffer& frameBuffer, ElementRes resolution,
                                 const Window2D* window) = 0;
    /// At the stored resolution.
    virtual void ReadFrameBuffer(const std::string& name, FrameBuffer& frameBuffer, const Window2D* window) = 0;
    virtual void ReadDoubleMatrix(const std::string& name, DoubleMatrix2D& matrix, const Window2D* window) = 0;

    virtual int GetImageHeight(const std::string& name) = 0;
    /// Bytes from one row to the next.
    virtual int GetImageStride(const std::string& name) = 0;
    virtual int GetImageWidth(const std::string& name) = 0;
    /// The bytes that `ReadData` gives; 0 and `NoSuchItem` when there is no such item.
    virtual std::size_t GetDataSize(const std::string& name) = 0;

    /// An item that exists is rewritten only with the same data type and shape; else `ItemPresent`.
    virtual void WriteData(const std::string& name, IOChunker& chunker) = 0;
    virtual void WriteData(const std::string& name, const void* buffer, std::size_t size) = 0;
    virtual void WriteIntMatrix(const std::string& name, const IntMatrix2D& matrix) = 0;
    /// The arguments mean what they do in `ReadImage`.
    virtual void WriteImage(const std::string& name, const void* data, int width, int height, int stride,
                            bool swapRedBlue) = 0;
    virtual void WriteFrameBuffer(const std::string& name, const FrameBuffer& frameBuffer) = 0;
    virtual void WriteDoubleMatrix(const std::string& name, const DoubleMatrix2D& matrix) = 0;
    /// Stores the file at `path` as a new raw item.
    virtual void ImportFile(const std::string& name, const std::string& path) = 0;
    virtual void ImportFile(const std::string& name, const std::wstring& path) = 0;

    virtual bool HasData(const std::string& name) = 0;
    /// Owned by the element; null for the sequence of a fixed-header file.
    virtual DataAttributes* GetAttributes() = 0;
    virtual DataFiler* GetFiler() = 0;
    /// `Missing` when there is no such item.
    virtual ElementDataType GetDataType(const std::string& name) = 0;
    virtual const std::string& GetName() = 0;
    virtual Status& GetStatus() = 0;
    virtual DataElementCategory GetCategory() = 0;
    /// Copies {major, minor, revision} into three numbers and answers `version`.
    virtual std::uint32_t* GetVersion(std::uint32_t* version) = 0;

    /// The context of the item `name`, or, in the forms without a name, of the element. Null parts are
    /// skipped; `*window` becomes a new window that the caller owns. An unknown resolution is -1. The bag
    /// is emptied first unless `keepExisting`; what it holds is replaced only when `overwrite`.
    virtual void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                const std::string& name, bool keepExisting, bool overwrite) = 0;
    virtual void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                bool keepExisting, bool overwrite) = 0;
    virtual void GetDataContext(DataContext& context, const std::string& name, bool keepExisting, bool overwrite) = 0;
    virtual void GetDataContext(DataContext& context, bool keepExisting, bool overwrite) = 0;
    /// Null parts are not stored.
    virtual void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                const PropertyBag* dataAttributes, const std::string& name) = 0;
    virtual void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                const PropertyBag* dataAttributes) = 0;
    virtual void SetDataContext(const DataContext& context, const std::string& name) = 0;
    virtual void SetDataContext(const DataContext& context) = 0;

    /// The units in which an axis of the item is stored, or null. Mind the ownership: a container element
    /// answers a new manager that the caller owns, a fixed-header element one that it keeps.
    virtual UnitManager* GetXConverter(const std::string& name) = 0;
    virtual UnitManager* GetYConverter(const std::string& name) = 0;
    virtual UnitManager* GetZConverter(const std::string& name) = 0;

    /// The texts under which files store the two enumerations. What is not listed maps to the value 0.
    static const std::string& ToString(DataElementCategory category);
    static const std::string& ToString(ElementDataType type);
    static DataElementCategory ToDataElementCategory(const std::string& text);
    static ElementDataType ToElementDataType(const std::string& text);
};

}  // namespace Vosk::Dodivizod::Analysis
