/*
 * Maps the items of an element to datasets: the element's node links an item's name to a node that
 * holds the type and the path of its dataset. Reads look the item up, check its type and then open
 * the dataset. Writes pass through `WriteItem` to `StoreItem`, which refills a dataset that
 * matches or creates a new one and links it at the end. Data contexts take another way: they are
 * kept among the element's attributes, and a window that is not stored is worked out from the
 * dataset.
 */
#include "dodivizod/storage/Hdf5/Hdf5DataElement.h"

#include <algorithm>
#include <array>
#include <limits>

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"
#include "dodivizod/storage/Hdf5/Checked/TypeChecks.h"
#include "dodivizod/storage/Hdf5/Hdf5DataFiler.h"
#include "dodivizod/storage/Hdf5/Hdf5MetaDataId.h"
#include "dodivizod/storage/Hdf5/StoredBytes.h"
#include "dodivizod/storage/Hdf5/StoredContext.h"
#include "dodivizod/storage/Hdf5/StoredFrames.h"
#include "dodivizod/storage/Hdf5/StoredImage.h"
#include "dodivizod/storage/Hdf5/StoredMatrix.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

std::string AttributesPathOf(const MetaDataNodeImpl& node) {
    // The link's target has the group's path as its name. Without a link the path is new, and the
    // link follows when `Hdf5DataAttributes` creates the group.
    const MetaDataNodeImpl* const stored = node.FindTarget(names::attributes);
    return stored != nullptr ? stored->Name() : names::attributesGroup + WindowsUtil::MakeGuid();
}

/// What the datasets and the attribute group of an element without a number say.
std::int32_t StoredGroupNumber(const DataElementBase& element) { return std::max(element.GetGroupNumber(), 0); }

}  // namespace

Hdf5DataElement::Hdf5DataElement(Hdf5DataFiler& filer, const std::string& name, int groupNumber, std::uint32_t category,
                                 const std::string& subType)
    : DataElementBase(filer, name, groupNumber, category, subType),
      file_(filer.Container()),
      attributes_(file_, GetAccess(), AttributesPathOf(Node()), Node(), groupNumber) {}

// The base class is complete before the members are built, so its node and group number can be
// used here. A negative number becomes 0 for the attributes.
Hdf5DataElement::Hdf5DataElement(Hdf5DataFiler& filer, MetaDataNodeImpl& node)
    : DataElementBase(filer, node),
      file_(filer.Container()),
      attributes_(file_, GetAccess(), AttributesPathOf(node), node, StoredGroupNumber(*this)) {}

// Reading

void Hdf5DataElement::ReadData(ItemName name, IOChunker& chunker) {
    Perform([&] {
        GetAccess().RequireReadable();
        const ElementDataType type = RequireItem(name);
        ReadBytes(OpenDataSet(name), type, chunker);
    });
}

void Hdf5DataElement::ReadData(ItemName name, void* buffer, std::size_t size) {
    Perform([&] {
        GetAccess().RequireReadable();
        const ElementDataType type = RequireItem(name);
        ReadBytes(OpenDataSet(name), type, buffer, size);
    });
}

void Hdf5DataElement::ReadIntMatrix(ItemName name, IntMatrix2D& matrix, const Window2D* window) {
    // `OpenItem` runs inside `Perform`, like the read itself, so that a missing item or a wrong
    // type is handled in the same way as a failed read.
    Perform([&] { ReadMatrix(name, OpenItem(name, ElementDataType::IntMatrix), matrix, window); });
}

void Hdf5DataElement::ReadDoubleMatrix(ItemName name, DoubleMatrix2D& matrix, const Window2D* window) {
    Perform([&] { ReadMatrix(name, OpenItem(name, ElementDataType::DoubleMatrix), matrix, window); });
}

void Hdf5DataElement::ReadFrameBuffer(ItemName name, FrameBuffer& frameBuffer, ElementRes resolution,
                                      const Window2D* window) {
    Perform(
        [&] { ReadFrames(OpenItem(name, ElementDataType::Frames), frameBuffer, resolution, window, FrameRange::All); });
}

void Hdf5DataElement::ReadImage(ItemName name, void* buffer, int width, int height, int stride, bool swapRedBlue) {
    Perform([&] {
        GetAccess().RequireReadable();
        ReadStoredImage(OpenImage(name), buffer, {width, height, stride}, swapRedBlue);
    });
}

int Hdf5DataElement::GetImageHeight(ItemName name) {
    // The dataset is opened anew for each question; nothing is kept between asking for height,
    // stride and width.
    return Perform([&] { return GetImageInfo(OpenImage(name)).height; });
}

int Hdf5DataElement::GetImageStride(ItemName name) {
    return Perform([&] { return GetImageInfo(OpenImage(name)).stride; });
}

int Hdf5DataElement::GetImageWidth(ItemName name) {
    return Perform([&] { return GetImageInfo(OpenImage(name)).width; });
}

std::size_t Hdf5DataElement::GetDataSize(ItemName name) {
    return Perform([&] {
        const ElementDataType type = RequireItem(name);
        return ByteSize(OpenDataSet(name), type);
    });
}

ElementDataType Hdf5DataElement::GetDataType(ItemName name) {
    return Perform([&] {
        // There are three outcomes: a type, `Missing` for an unknown item, which is returned as it
        // is, and no value when neither the node nor the dataset states a type.
        const std::optional<ElementDataType> type = FindDataType(name);
        if (!type) throw Failure(StatusCode::ReadFailed);
        return *type;
    });
}

UnitManager* Hdf5DataElement::GetXConverter(ItemName name) { return GetConverter(name, names::xConverter); }
UnitManager* Hdf5DataElement::GetYConverter(ItemName name) { return GetConverter(name, names::yConverter); }
UnitManager* Hdf5DataElement::GetZConverter(ItemName name) { return GetConverter(name, names::zConverter); }

UnitManager* Hdf5DataElement::GetConverter(ItemName name, const char* axis) {
    // An absent item gives null instead of a failure. Otherwise the result is a new object that
    // nothing here keeps, so it passes to the caller.
    if (!Holds(name)) return nullptr;
    return Perform(
        [&] { return new UnitManager(OpenDataSet(name).Attributes().ReadConverter(axis).MakeUnitConverter()); });
}

// Writing

template <class MakeItem>
void Hdf5DataElement::WriteItem(ItemName name, const std::string& groupName, MakeItem makeItem) {
    Perform([&] {
        GetAccess().RequireWritable();
        // The item is made only now, after the access check, so a file that is not writable costs
        // no preparation, and a failure in `makeItem` still falls within `Perform`.
        StoreItem(name, groupName, makeItem());
    });
}

void Hdf5DataElement::WriteData(ItemName name, IOChunker& chunker) {
    WriteItem(name, name, [&] { return BytesItem(chunker); });
}

void Hdf5DataElement::WriteData(ItemName name, const void* buffer, std::size_t size) {
    WriteItem(name, name, [&] { return BytesItem(buffer, size); });
}

void Hdf5DataElement::WriteMatrix(ItemName name, const std::string& groupName, const IntMatrix2D& matrix) {
    WriteItem(name, groupName, [&] { return MatrixItem(matrix); });
}

void Hdf5DataElement::WriteMatrix(ItemName name, const std::string& groupName, const DoubleMatrix2D& matrix) {
    WriteItem(name, groupName, [&] { return MatrixItem(matrix); });
}

void Hdf5DataElement::WriteImage(ItemName name, const void* data, int width, int height, int stride, bool swapRedBlue) {
    WriteItem(name, name, [&] { return ImageItem(data, {width, height, stride}, swapRedBlue); });
}

void Hdf5DataElement::WriteFrameBuffer(ItemName name, const FrameBuffer& frameBuffer) {
    WriteItem(name, name, [&] { return FramesItem(frameBuffer); });
}

template <class WidePath>
void Hdf5DataElement::Import(ItemName name, WidePath widePath) {
    WriteItem(name, name, [&] {
        // Unlike the other writes, an import does not refill an existing item. The element's own
        // link names are let through here so that `StoreItem` refuses them as invalid arguments,
        // not as items present.
        if (Holds(name) && !IsOwnLink(name)) throw Failure(StatusCode::ItemPresent, name);
        // The path arrives as a callable so that its conversion, too, happens inside `Perform`.
        const std::wstring path = widePath();
        Check(DataFilerFactory::CheckPath(path, true));
        return ImportedItem(ToNarrowString(path));
    });
}

void Hdf5DataElement::ImportFile(ItemName name, const std::string& path) {
    Import(name, [&] { return ToWideString(path); });
}

void Hdf5DataElement::ImportFile(ItemName name, const std::wstring& path) {
    Import(name, [&] { return path; });
}

void Hdf5DataElement::StoreItem(ItemName name, const std::string& groupName, const NewItem& item) {
    // Set before the checks, so an attempt that is refused counts as well.
    hasWrittenItems_ = true;
    // Linking an item under one of the element's own names would clash with the links that
    // describe the element.
    if (IsOwnLink(name) || name.find('\0') != std::string::npos) throw Failure(StatusCode::InvalidArgument, name);
    file_.RequireWritable();
    const auto fill = [&](DataSet dataSet) {
        item.write(dataSet, StoredGroupNumber(*this));
        // Closed here and not left to the destructor, so that whatever closing throws reaches the
        // handler below while a new dataset can still be removed.
        dataSet.Close();
    };

    if (Holds(name)) {
        // An item without a stated type differs from `item.type` too, and so is refused.
        if (FindDataType(name) != item.type) throw Failure(StatusCode::ItemPresent, name);
        DataSet stored = OpenDataSet(name);
        // An existing dataset keeps its shape and type, so the new values must fit it exactly.
        // Stored 32-bit integers of 100 by 200 refuse 200 by 100 and refuse doubles, but accept
        // the same integers in the other byte order.
        if (stored.Extents() != item.layout.shape || !HoldSameValues(stored.StoredType(), item.layout.fileType)) {
            throw Failure(StatusCode::ItemPresent, name);
        }
        // Runs before the first value is written, so that a refusal leaves the stored values as
        // they were.
        if (item.refuseValues) item.refuseValues(stored);
        return fill(std::move(stored));
    }

    // The node comes once the values are in, and a write that fails part way takes its dataset away again, and the
    // groups that it made for it, so that a refused value leaves no trace of the item.
    const std::string nodeName = WindowsUtil::MakeGuid();
    // The group may be shared by items of the same name in other elements; the fresh identifier
    // keeps their datasets apart, as in "/Data/DispersionRegionMap/" followed by it.
    const std::string path = names::dataGroup + groupName + "/" + nodeName;
    // Counted before the dataset is created, since afterwards new groups could not be told from
    // old ones.
    const std::size_t groupsBefore = file_.ExistingGroups(path);
    try {
        fill(file_.CreateDataSet(path, item.layout));
    } catch (...) {
        file_.RemoveDataSet(path, groupsBefore);
        throw;
    }
    MetaDataNodeImpl& node = Node().Root().NewNode(nodeName);
    Hdf5MetaDataId facts(node);
    // The facts are complete before the link is made, and it is through the link that
    // `FindDataType` and `OpenDataSet` reach them.
    facts.SetDataType(item.type);
    facts.SetName(name);
    facts.SetPath(path);
    Node().Link(name, node);
}

bool Hdf5DataElement::IsOwnLink(std::string_view name) const {
    constexpr std::array ownLinks = {names::name, names::elementType, names::elementSubType, names::groupNumber,
                                     names::attributes};
    // Case is ignored, so "ATTRIBUTES" is taken for the element's own link as well.
    return std::ranges::any_of(ownLinks, [&](const char* own) { return EqualsIgnoringCase(name, own); });
}

// Data contexts

void Hdf5DataElement::GetDataContext(Window2D** window, UnitNumber* lateralResolution, PropertyBag* dataAttributes,
                                     ItemName name, bool keepExisting, bool overwrite) {
    Perform([&] {
        GetAccess().RequireReadable();
        const StoredContext context(attributes_, name);
        // Read first, so the resolution and the attributes are delivered even when working out the
        // window fails below.
        context.ReadOtherParts(lateralResolution, dataAttributes, keepExisting, overwrite);
        if (window == nullptr) return;
        FirstFailure outcome;
        const std::optional<Window2D> stored = context.ReadWindow();
        *window = new Window2D(stored ? *stored : WorkOutWindow(name, outcome));
        // Reported after `*window` is set: the caller receives a window to own even when this ends
        // in a failure.
        Check(outcome.GetStatus());
    });
}

void Hdf5DataElement::SetDataContext(const Window2D* window, const UnitNumber* lateralResolution,
                                     const PropertyBag* dataAttributes, ItemName name) {
    Perform([&] {
        GetAccess().RequireWritable();
        StoredContext(attributes_, name).Write(window, lateralResolution, dataAttributes);
    });
}

Window2D Hdf5DataElement::WorkOutWindow(ItemName name, FirstFailure& outcome) const {
    MetaDataNodeImpl* const item = Node().FindTarget(name);
    // Without an item, or for one that has no dataset, the window is empty and no failure is
    // recorded.
    if (item == nullptr || Hdf5MetaDataId(*item).GetPath().empty()) return {};

    Window2D data;
    outcome.Run([&] {
        const DataSet dataSet = OpenDataSet(name);
        // The inner step catches its own failure, so unreadable coordinates are recorded but the
        // extents below still get their turn. The outer step covers opening the dataset.
        outcome.Run([&] { data = dataSet.Attributes().ReadWindow(names::coordinates); });
        if (!data.IsEmpty()) return;
        // Rows come first in the extents: a dataset of 480 by 640 gives a width of 640 and a
        // height of 480. With fewer than two dimensions the window stays empty.
        data = dataSet.Extents().size() >= 2 ? Window2D(0, 0, dataSet.Extent(1), dataSet.Extent(0)) : Window2D();
    });
    const auto size = [](std::int64_t end) {
        return static_cast<int>(std::clamp<std::int64_t>(end, 0, std::numeric_limits<int>::max()));
    };
    // The window starts at the origin and reaches to the end of the data: if the data ends at
    // column 300, the width is 300, wherever it begins. Negative ends become 0, and ends beyond
    // the range of `int` stop at its maximum.
    return {0, 0, size(data.ColumnEnd()), size(data.RowEnd())};
}

// Finding items

std::optional<ElementDataType> Hdf5DataElement::FindDataType(ItemName name) const {
    MetaDataNodeImpl* const item = Node().FindTarget(name);
    if (item == nullptr) return ElementDataType::Missing;
    const Hdf5MetaDataId facts(*item);
    // The node's fact decides when it names a type. Without one, the dataset is asked, provided
    // that there is a path to it.
    if (facts.GetDataType() != ElementDataType::Missing || facts.GetPath().empty()) return facts.GetDataType();

    const DataSet dataSet = OpenDataSet(name);
    if (!dataSet.Attributes().Has(names::dataType)) return std::nullopt;
    const AttributeType stored = dataSet.Attributes().StoredType(names::dataType);
    // An attribute that is not text cannot name a type, so the item counts as missing, whereas a
    // dataset without the attribute gives no value at all.
    if (stored != AttributeType::String && stored != AttributeType::WideString) return ElementDataType::Missing;
    return ToElementDataType(dataSet.Attributes().ReadText(names::dataType));
}

ElementDataType Hdf5DataElement::RequireItem(ItemName name) const {
    // Both kinds of failed lookup become `NoSuchItem` here; `GetDataType` is where they stay
    // apart.
    const ElementDataType type = FindDataType(name).value_or(ElementDataType::Missing);
    if (type == ElementDataType::Missing) throw Failure(StatusCode::NoSuchItem, name);
    return type;
}

DataSet Hdf5DataElement::OpenItem(ItemName name, ElementDataType type) const {
    GetAccess().RequireReadable();
    if (RequireItem(name) != type) throw Failure(StatusCode::WrongDataType, name);
    return OpenDataSet(name);
}

DataSet Hdf5DataElement::OpenImage(ItemName name) const {
    // Unlike `OpenItem`, this reports an item of another type as absent, not as of the wrong type.
    if (FindDataType(name) != ElementDataType::Image) throw Failure(StatusCode::NoSuchItem, name);
    return OpenDataSet(name);
}

DataSet Hdf5DataElement::OpenDataSet(ItemName name) const {
    // The link is followed without a test for null, so callers must first make sure that the item
    // exists, through `Holds`, `RequireItem` or `FindDataType`.
    std::optional<DataSet> dataSet = file_.OpenDataSet(Hdf5MetaDataId(*Node().FindTarget(name)).GetPath());
    if (!dataSet) throw Failure(StatusCode::ReadFailed, "The file lacks the data of " + name);
    return std::move(*dataSet);
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
