/*
 * Derives a metadata tree from the groups and datasets of a container, by the group number
 * attribute that they carry. FindElements gathers them in a map under that number and guesses each
 * dataset's type; LoadElements then turns the entries into nodes in ascending order. A single
 * element is linked straight to the root, while several are chained through sequence cells.
 * Whatever has no group number, or a negative one, stays out of the tree.
 */
#include "dodivizod/storage/Hdf5/TreeRebuild.h"

#include <map>
#include <string>
#include <vector>

#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/Hdf5MetaDataId.h"
#include "dodivizod/storage/Hdf5/ItemCategories.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

struct FoundItem {
    std::string name;
    std::string path;
    ElementDataType type;
};

// Either half may be empty: the path when only datasets carry the number, the items when only an
// attribute group does.
struct FoundElement {
    std::string attributesPath;
    std::vector<FoundItem> items;
};

/// Negative when there is none.
std::int32_t ReadGroupNumber(const Hdf5AttributeHelper& attributes) {
    // The names are walked rather than looked up because their case may differ. A match that is
    // not a 32-bit integer is passed over, and the search goes on.
    for (const std::string& name : attributes.Names()) {
        if (EqualsIgnoringCase(name, names::groupNumber) && attributes.StoredType(name) == AttributeType::Int32) {
            return attributes.ReadInt(name);
        }
    }
    return -1;
}

// Answers `Missing` when this one attribute does not settle the type, so that the caller can try
// the next.
ElementDataType TypeFromAttribute(const DataSet& dataSet, const std::string& name) {
    const auto is = [&](auto... known) { return (EqualsIgnoringCase(name, known) || ...); };
    if (is(names::dataType)) {
        std::string text;
        Attempt([&] { text = dataSet.Attributes().ReadText(name); });
        return DataElement::ToElementDataType(text);
    }
    if (is(names::elementResolution, names::frameCount, names::scanDirection)) return ElementDataType::Frames;
    // Both kinds of matrix carry these attributes, so the class of the stored numbers has to tell
    // them apart.
    if (is(names::noData, names::xConverter, names::yConverter, names::zConverter)) {
        const H5T_class_t typeClass = Call(StatusCode::ReadFailed, H5Tget_class, dataSet.StoredType());
        if (typeClass == H5T_INTEGER) return ElementDataType::IntMatrix;
        if (typeClass == H5T_FLOAT) return ElementDataType::DoubleMatrix;
    }
    return ElementDataType::Missing;
}

// The last resort, when no attribute helps. Sizes are in bytes, so three axes of 8- or 16-bit
// integers pass for frames. A combination that is not listed, such as two axes of 16-bit integers,
// becomes a blob.
ElementDataType TypeFromShape(const DataSet& dataSet) {
    const H5T_class_t typeClass = Call(StatusCode::ReadFailed, H5Tget_class, dataSet.StoredType());
    const std::size_t size = Call(StatusCode::ReadFailed, H5Tget_size, dataSet.StoredType());
    const std::size_t rank = dataSet.Extents().size();
    if (rank == 3 && typeClass == H5T_INTEGER && size <= 2) return ElementDataType::Frames;
    if (rank == 2 && typeClass == H5T_INTEGER && size == 4) return ElementDataType::IntMatrix;
    if (rank == 2 && typeClass == H5T_FLOAT && size == 8) return ElementDataType::DoubleMatrix;
    return ElementDataType::Blob;
}

ElementDataType GuessDataType(const DataSet& dataSet) {
    // The first attribute that settles the type wins, so the order of the names matters when
    // attributes disagree.
    for (const std::string& name : dataSet.Attributes().Names()) {
        if (const ElementDataType type = TypeFromAttribute(dataSet, name); type != ElementDataType::Missing)
            return type;
    }
    // By its shape alone an image would pass for frames.
    return dataSet.Attributes().Has(names::imageStride) ? ElementDataType::Image : TypeFromShape(dataSet);
}

std::map<std::int32_t, FoundElement> FindElements(ContainerFile& file) {
    std::map<std::int32_t, FoundElement> elements;
    for (const std::string& member : file.Members(names::attributesGroup, H5O_TYPE_GROUP)) {
        const std::string path = names::attributesGroup + member;
        const Handle group = file.OpenGroupPath(path, false);
        const std::int32_t number = group ? ReadGroupNumber({*group, file}) : -1;
        // Indexing creates the entry when the number is new. If two groups share a number, the
        // later one replaces the path.
        if (number >= 0) elements[number].attributesPath = path;
    }
    for (const std::string& item : file.Members(names::dataGroup, H5O_TYPE_GROUP)) {
        const std::string groupPath = names::dataGroup + item + "/";
        for (const std::string& member : file.Members(groupPath, H5O_TYPE_DATASET)) {
            const std::optional<DataSet> dataSet = file.OpenDataSet(groupPath + member);
            const std::int32_t number = dataSet ? ReadGroupNumber(dataSet->Attributes()) : -1;
            // Joins the entry that an attribute group with the same number made above, or starts
            // one without attributes.
            if (number >= 0) elements[number].items.push_back({item, groupPath + member, GuessDataType(*dataSet)});
        }
    }
    return elements;
}

DataElementCategory CategoryOf(const FoundElement& element) {
    std::vector<std::string> itemNames;
    for (const FoundItem& item : element.items) itemNames.push_back(item.name);
    const std::uint32_t bits = ClassifyDataName(itemNames, 0);
    // The order of the tests is the order of precedence: an element with both the system
    // characterization and the acquisition bit is a system characterization. With none of the
    // three bits it is a measurement.
    if ((bits & SysCharBit) != 0) return DataElementCategory::SystemCharacterization;
    if ((bits & VolantrixSignalBit) != 0) return DataElementCategory::VolantrixSignal;
    return (bits & AcquisitionBit) != 0 ? DataElementCategory::Acquisition : DataElementCategory::Measurement;
}

void AddDataItemNode(MetaDataNodeImpl& element, const FoundItem& item) {
    // The variants of an item share one group, whose name only the first of them can take.
    if (element.FindTarget(item.name) != nullptr) return;
    // Made only after the test above, so that a further variant leaves no unlinked node behind.
    // The first dataset found thus gives the item its type and path.
    MetaDataNodeImpl& node = element.Root().NewUniqueNode();
    Hdf5MetaDataId facts(node);
    facts.SetDataType(item.type);
    facts.SetPath(item.path);
    facts.SetName(item.name);
    element.Link(item.name, node);
}

MetaDataNodeImpl& MakeElementNode(MetaDataRootImpl& root, std::int32_t number, const FoundElement& element) {
    MetaDataNodeImpl& node = root.NewUniqueNode();
    node.SetFact(names::groupNumber, std::to_string(number));
    if (!element.attributesPath.empty()) node.SetFact(names::attributes, element.attributesPath);
    node.SetFact(names::elementType, DataElement::ToString(CategoryOf(element)));
    for (const FoundItem& item : element.items) AddDataItemNode(node, item);
    return node;
}

// Works like a cell of a linked list: `first` leads to the element, and LoadElements adds `rest`
// when another cell follows. The last cell therefore has no `rest`.
MetaDataNodeImpl& MakeSequenceCell(MetaDataNodeImpl& first) {
    MetaDataNodeImpl& cell = first.Root().NewUniqueNode();
    cell.SetFact(names::elementType, DataElement::ToString(DataElementCategory::Sequence));
    cell.SetFact(names::elementSubType, "Unknown");
    cell.Link(names::first, first);
    return cell;
}

}  // namespace

int LoadElements(ContainerFile& file, MetaDataRootImpl& root) {
    const std::map<std::int32_t, FoundElement> elements = FindElements(file);
    // `last` is the node that the next link starts from. For the numbers 2, 5 and 7 the root links
    // to the cell of 2, whose `rest` is the cell of 5, whose `rest` is the cell of 7. Only the
    // link from the root is named after the element type of its target.
    MetaDataNodeImpl* last = &root;
    for (const auto& [number, element] : elements) {
        MetaDataNodeImpl& node = MakeElementNode(root, number, element);
        MetaDataNodeImpl& next = elements.size() == 1 ? node : MakeSequenceCell(node);
        last->Link(last == &root ? next.Fact(names::elementType) : names::rest, next);
        last = &next;
    }
    // The map is sorted by number, so its last key is the highest. The answer 0 can mean either no
    // elements or a highest number of 0.
    return elements.empty() ? 0 : elements.rbegin()->first;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
