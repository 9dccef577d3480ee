#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dodivizod/storage/Core/DataElementBase.h"
#include "dodivizod/storage/Hdf5/Checked/Library.h"
#include "dodivizod/storage/Hdf5/Hdf5DataAttributes.h"
#include "dodivizod/storage/Hdf5/NewItem.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

class Hdf5DataFiler;

/// An element of a container file, and the base of the five kinds. It finds the dataset of each item through the
/// metadata tree; how an item lies in its dataset is told by the Stored*.h headers. It keeps no dataset open. The
/// filer owns it, and ends it when the file closes.
class Hdf5DataElement : public DataElementBase {
public:
    using ItemName = const std::string&;

    Hdf5DataElement(Hdf5DataFiler& filer, const std::string& name, int groupNumber, std::uint32_t category,
                    const std::string& subType);
    Hdf5DataElement(Hdf5DataFiler& filer, MetaDataNodeImpl& node);

    using DataElementBase::GetDataContext;
    using DataElementBase::ReadFrameBuffer;
    using DataElementBase::SetDataContext;

    void ReadData(ItemName name, IOChunker& chunker) final;
    void ReadData(ItemName name, void* buffer, std::size_t size) final;
    void ReadIntMatrix(ItemName name, IntMatrix2D& matrix, const Window2D* window) final;
    void ReadImage(ItemName name, void* buffer, int width, int height, int stride, bool swapRedBlue) final;
    void ReadFrameBuffer(ItemName name, FrameBuffer& frameBuffer, ElementRes resolution, const Window2D* window) final;
    void ReadDoubleMatrix(ItemName name, DoubleMatrix2D& matrix, const Window2D* window) final;

    int GetImageHeight(ItemName name) final;
    int GetImageStride(ItemName name) final;
    int GetImageWidth(ItemName name) final;
    std::size_t GetDataSize(ItemName name) final;

    void WriteData(ItemName name, IOChunker& chunker) final;
    void WriteData(ItemName name, const void* buffer, std::size_t size) final;
    void WriteIntMatrix(ItemName name, const IntMatrix2D& matrix) final { WriteMatrix(name, name, matrix); }
    void WriteImage(ItemName name, const void* data, int width, int height, int stride, bool swapRedBlue) final;
    void WriteFrameBuffer(ItemName name, const FrameBuffer& frameBuffer) final;
    void WriteDoubleMatrix(ItemName name, const DoubleMatrix2D& matrix) final { WriteMatrix(name, name, matrix); }
    void ImportFile(ItemName name, const std::string& path) final;
    void ImportFile(ItemName name, const std::wstring& path) final;

    DataAttributes* GetAttributes() final { return Succeed(&attributes_); }
    ElementDataType GetDataType(ItemName name) final;

    void GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes, ItemName name,
                        bool keepExisting, bool overwrite) final;
    void SetDataContext(const Window2D* window, const UnitNumber* lateralResolution, const PropertyBag* dataAttributes,
                        ItemName name) final;

    UnitManager* GetXConverter(ItemName name) final;
    UnitManager* GetYConverter(ItemName name) final;
    UnitManager* GetZConverter(ItemName name) final;

    Hdf5DataAttributes& Attributes() { return attributes_; }
    /// Whether the element has been asked to store an item, whatever the outcome: a rewrite in place changes a
    /// dataset and nothing else, and a write that failed may have changed the file already.
    bool HasWrittenItems() const { return hasWrittenItems_; }

protected:
    /// As the base's, with one scope for the library's error stacks around all the calls of the operation.
    template <class Body>
    auto Perform(Body&& body) {
        const ErrorHandlerScope scope;
        return DataElementBase::Perform(std::forward<Body>(body));
    }

    /// A host operation that stores the matrix in the group "/Data/<groupName>".
    void WriteMatrix(ItemName name, const std::string& groupName, const IntMatrix2D& matrix);
    void WriteMatrix(ItemName name, const std::string& groupName, const DoubleMatrix2D& matrix);

    /// Whether the link `name` of the element's node has a meaning of its own, so that no item may take it.
    virtual bool IsOwnLink(std::string_view name) const;

    // These throw a `Failure` and touch no status.

    bool Holds(ItemName name) const { return Node().FindTarget(name) != nullptr; }
    /// For reading an item that must be of that type.
    DataSet OpenItem(ItemName name, ElementDataType type) const;
    /// The dataset of an item that the element holds.
    DataSet OpenDataSet(ItemName name) const;
    /// Rewrites an item of the same type and shape; a new one is linked once it is complete.
    void StoreItem(ItemName name, const std::string& groupName, const NewItem& item);

private:
    template <class MakeItem>
    void WriteItem(ItemName name, const std::string& groupName, MakeItem makeItem);
    template <class WidePath>
    void Import(ItemName name, WidePath widePath);

    /// Nothing for an item whose node and dataset both lack the label.
    std::optional<ElementDataType> FindDataType(ItemName name) const;
    ElementDataType RequireItem(ItemName name) const;
    DataSet OpenImage(ItemName name) const;
    UnitManager* GetConverter(ItemName name, const char* axis);
    /// From the camera's corner to the far corner of the item's data.
    Window2D WorkOutWindow(ItemName name, FirstFailure& outcome) const;

    ContainerFile& file_;
    Hdf5DataAttributes attributes_;
    bool hasWrittenItems_ = false;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
