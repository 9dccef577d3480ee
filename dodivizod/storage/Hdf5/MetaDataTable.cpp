#include "dodivizod/storage/Hdf5/MetaDataTable.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"
#include "dodivizod/storage/Hdf5/ContainerNames.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

using Row = Hdf5MetaDataInfoV1;

NodesByName BuildTree(const std::vector<Row>& rows, MetaDataRootImpl& root) {
    NodesByName nodes = {{root.Name(), &root}};
    const auto nodeNamed = [&](const char* name) -> MetaDataNodeImpl& {
        MetaDataNodeImpl*& node = nodes[name];
        if (node == nullptr) node = &root.NewNode(name);
        return *node;
    };
    for (const Row& row : rows) {
        MetaDataNodeImpl& source = nodeNamed(row.source);
        MetaDataNodeImpl& destination = nodeNamed(row.destination);
        // Nodes that had one name may each have had this link. The first stands.
        if (source.FindTarget(row.link) == nullptr) source.Link(row.link, destination);
    }
    return nodes;
}

/// Calls `visit(source, link)` for each link that can be reached from the root, breadth first and each node's links
/// from the newest: in the order of the table's rows.
template <class Visit>
void VisitStoredLinks(const MetaDataRootImpl& root, Visit visit) {
    std::vector<const MetaDataNodeImpl*> queue = {&root};
    std::unordered_set<const MetaDataNodeImpl*> seen = {&root};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const MetaDataNodeImpl& node = *queue[next];
        for (std::size_t index = node.Links().size(); index-- > 0;) {
            MetaDataLinkImpl& link = *node.Links()[index];
            if (seen.insert(&link.Target()).second) queue.push_back(&link.Target());
            visit(node, link);
        }
    }
}

/// The rows point into the tree.
std::vector<Row> ListLinks(const MetaDataRootImpl& root) {
    std::vector<Row> rows;
    VisitStoredLinks(root, [&](const MetaDataNodeImpl& source, MetaDataLinkImpl& link) {
        rows.push_back({source.Name().c_str(), link.GetName().c_str(), link.Target().Name().c_str()});
    });
    return rows;
}

DataSet MakeRoomForRows(ContainerFile& file, hsize_t count) {
    // A table of fixed size, which another program may have made, is replaced.
    if (std::optional<DataSet> table = file.OpenDataSet(names::metaDataTable); table && table->IsExtendible()) {
        table->SetLength(count);
        return std::move(*table);
    }
    return file.CreateDataSet(names::metaDataTable,
                              {file.Types().FileType(NamedType::MetaDataInfo), {count}, DataSetLayout::Table});
}

}  // namespace

std::optional<NodesByName> LoadMetaDataLinks(ContainerFile& file, MetaDataRootImpl& root) {
    const std::optional<DataSet> table = file.OpenDataSet(names::metaDataTable);
    if (!table) return std::nullopt;
    // However well the table is compressed, each of its texts takes more room than a pointer elsewhere in the file.
    const std::uint64_t count = table->ValueCount();
    if (count > file.Size() / sizeof(Row)) {
        throw Failure(StatusCode::ReadFailed,
                      "The file is too small for a table of " + std::to_string(count) + " rows");
    }

    // Also of an empty table, which would drop parts of the rows that are added to it.
    const hid_t rowType = file.Types().MemoryType(NamedType::MetaDataInfo);
    table->RequireFitsIn(rowType);

    std::vector<Row> rows(count);
    if (rows.empty()) return BuildTree(rows, root);
    const auto read = [&](hid_t type, void* values) { table->ReadRun(type, 0, count, values); };
    file.Heap().RequireSound(rowType, table->StoredType(), count, read);
    const VariableData texts(rowType, count, rows.data());
    read(rowType, rows.data());
    const auto isComplete = [](const Row& row) {
        return row.source != nullptr && row.link != nullptr && row.destination != nullptr;
    };
    if (!std::ranges::all_of(rows, isComplete)) throw Failure(StatusCode::ReadFailed, "The table holds a null string");
    return BuildTree(rows, root);
}

void WriteMetaData(ContainerFile& file, const MetaDataRootImpl& root) {
    const std::vector<Row> rows = ListLinks(root);
    if (rows.empty()) return;
    DataSet table = MakeRoomForRows(file, rows.size());
    table.WriteAll(file.Types().MemoryType(NamedType::MetaDataInfo), rows.data());
    table.Close();
}

StoredLinks ListStoredLinks(const MetaDataRootImpl& root) {
    StoredLinks links;
    VisitStoredLinks(root, [&](const MetaDataNodeImpl& source, MetaDataLinkImpl& link) {
        links.push_back({source.Name(), link.GetName(), link.Target().Name()});
    });
    return links;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
