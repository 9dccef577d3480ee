#pragma once

#include <memory>
#include <span>
#include <string>

#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataFiler.h"
#include "dodivizod/storage/FixedHeader/ItemRead.h"
#include "dodivizod/storage/FixedHeader/OutputStream.h"

namespace Vosk::Dodivizod::Storage {

/// An element of a fixed-header file: a header, which it owns as its attributes, and the items that the header
/// describes. It does all of a read but decoding the values, which is the format's `ReadDataWindow`. The generic
/// writes are refused; items are written by the kinds' own operations.
///
/// The filer owns it. An operation that touches the file holds the filer's lock throughout, so elements of one file
/// may be read on different threads; one element serves one thread at a time.
class FixedHeaderDataElement : public DataElementBase {
public:
    using DataElementBase::GetDataContext;
    using DataElementBase::ReadFrameBuffer;
    using DataElementBase::SetDataContext;

    void ReadData(const std::string& name, IOChunker& chunker) final;
    void ReadData(const std::string& name, void* buffer, std::size_t size) final;
    void ReadIntMatrix(const std::string& name, IntMatrix2D& matrix, const Window2D* window) final;
    void ReadDoubleMatrix(const std::string& name, DoubleMatrix2D& matrix, const Window2D* window) final;
    void ReadFrameBuffer(const std::string& name, FrameBuffer& frameBuffer, ElementRes resolution,
                         const Window2D* window) final;
    std::size_t GetDataSize(const std::string& name) final;

    // These formats hold no images.
    void ReadImage(const std::string& name, void* buffer, int width, int height, int stride, bool swapRedBlue) final;
    int GetImageHeight(const std::string& /*name*/) final { return Succeed(0); }
    int GetImageStride(const std::string& /*name*/) final { return Succeed(0); }
    int GetImageWidth(const std::string& /*name*/) final { return Succeed(0); }

    void WriteData(const std::string&, IOChunker&) final { RefuseWrite(); }
    void WriteData(const std::string&, const void*, std::size_t) final { RefuseWrite(); }
    void WriteIntMatrix(const std::string&, const IntMatrix2D&) final { RefuseWrite(); }
    void WriteImage(const std::string&, const void*, int, int, int, bool) final { RefuseWrite(); }
    void WriteFrameBuffer(const std::string&, const FrameBuffer&) final { RefuseWrite(); }
    void WriteDoubleMatrix(const std::string&, const DoubleMatrix2D&) final { RefuseWrite(); }
    void ImportFile(const std::string&, const std::string&) final { RefuseWrite(); }
    void ImportFile(const std::string&, const std::wstring&) final { RefuseWrite(); }

    DataAttributes* GetAttributes() final { return Succeed(attributes_.get()); }
    ElementDataType GetDataType(const std::string& name) final { return Succeed(StoredType(name)); }
    void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                        const std::string& name, bool keepExisting, bool overwrite) final;
    void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution, const PropertyBag* dataAttributes,
                        const std::string& name) final;
    UnitManager* GetXConverter(const std::string& name) final;
    UnitManager* GetYConverter(const std::string& name) final;
    UnitManager* GetZConverter(const std::string& name) final;

    // For the filer, which holds the file's lock.

    /// Loads the header at `offset`, links the items that it describes, and answers where the element ends.
    std::uint64_t Load(const File& file, std::uint64_t offset);
    /// Null for a sequence, which has no header.
    FixedHeaderDataAttributes* HeaderIfAny() const { return attributes_.get(); }

protected:
    using ItemNames = std::span<const char* const>;

    /// `items` are all that the kind can hold, in a constant table.
    FixedHeaderDataElement(FixedHeaderDataFiler& filer, const std::string& name, int groupNumber,
                           DataElementCategory category, ItemNames items,
                           std::unique_ptr<FixedHeaderDataAttributes> attributes, const std::string& subType = {});

    /// Fails with `General` for a sequence, which has no header.
    FixedHeaderDataAttributes& Attributes() const;
    FixedHeaderDataFiler::LockedFile LockFile() const { return filer_.LockFile(); }
    FixedHeaderDataFiler::WriteStep BeginWrite() const { return FixedHeaderDataFiler::WriteStep(filer_); }
    /// Links the item and records its facts, if the header describes it.
    void FillDataMetaData(const char* name);
    /// The factor from a matrix's values to the unit in which the header now stores the item.
    double GetWriteScale(const char* name, const AxisUnits& source) const;

    // Hooks. A format overrides those for the types that it stores.

    virtual void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const;
    virtual void ReadDataWindow(const ItemRead<IntMatrix2D>& read) const;
    virtual void ReadDataWindow(const ItemRead<FrameBuffer>& read) const;
    /// Prepares a matrix's converters for a read and answers the Z scale.
    virtual double MatchUnits(AxisUnits& matrix, const StoredUnits& stored) const {
        return MatchUnitConverters(matrix, stored);
    }

private:
    /// An item that is about to be read, with the part of it that was asked for.
    struct StoredItem {
        const char* name;
        DataInfo info;
        Window2D validWindow;
    };

    /// The name as the header's hooks spell it; null when the kind has no such item.
    const char* Spelling(const std::string& name) const;
    ElementDataType StoredType(const std::string& name) const;
    MetaDataNodeImpl& RequireRawItem(const std::string& name) const;
    StoredItem RequireItem(const std::string& name, ElementDataType type, const Window2D* window) const;
    template <class T>
    void ReadMatrix(const std::string& name, ElementDataType type, DataMatrix2D<T>& matrix,
                    const Window2D* window) const;
    void RefuseWrite();

    FixedHeaderDataFiler& filer_;
    ItemNames items_;
    std::unique_ptr<FixedHeaderDataAttributes> attributes_;
};

/// A format's element of the kind `Kind`, whose header is of the class `FormatAttributes`. That class is constructed
/// from the filer's `Access`.
template <class Kind, class FormatAttributes>
class FormatElement : public Kind {
public:
    FormatElement(FixedHeaderDataFiler& filer, const std::string& name, int groupNumber)
        : Kind(filer, name, groupNumber, std::make_unique<FormatAttributes>(filer.GetAccess())) {}

protected:
    using Kind::ReadDataWindow;

    FormatAttributes& Header() const { return dynamic_cast<FormatAttributes&>(this->Attributes()); }
};

}  // namespace Vosk::Dodivizod::Storage
