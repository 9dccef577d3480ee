/*
 * Opens a staged HDF5 file through its own driver and finds, lists, creates and removes groups and
 * datasets by path. Paths with a group part go through Walk, which goes down from the root one
 * component at a time and asks FindStoredName for the stored spelling. Its lookups share
 * nameIndexes_, a cache of member names that creating and removing groups must keep true. Before
 * CreateDataSet, ExistingGroups counts the groups already there, so that RemoveDataSet can later
 * undo just what was added. Close ends the work, and the type and heap helpers are gone after it.
 */
#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"

#include <algorithm>

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr StatusCode failed = StatusCode::General;

std::string ToLower(std::string text) {
    std::ranges::transform(text, text.begin(), ToLowerAscii);
    return text;
}

// Comes before LeadsTo, whose H5Lget_info fails on a link that does not exist.
bool HasLink(hid_t group, const std::string& name) {
    // To the library "." is the group itself.
    return !name.empty() && name != "." && Call(failed, H5Lexists, group, name.c_str(), H5P_DEFAULT) > 0;
}

std::vector<std::string> LinkNames(hid_t group, StatusCode onFailure = failed) {
    // Captures nothing, so that it converts to the C callback that the library takes; the list
    // travels through the untyped last argument.
    const H5L_iterate_t collect = [](hid_t, const char* name, const H5L_info_t*, void* found) {
        return CollectName(name, found);
    };
    std::vector<std::string> found;
    Call(onFailure, H5Literate, group, H5_INDEX_NAME, H5_ITER_INC, nullptr, collect, &found);
    return found;
}

/// Whether the link `name`, which exists, is a hard link to an object of that kind.
bool LeadsTo(hid_t group, const std::string& name, H5O_type_t kind, StatusCode onFailure = failed) {
    if (name.find('/') != std::string::npos) return false;  // The library would take it for a path.
    H5L_info_t link{};
    Call(onFailure, H5Lget_info, group, name.c_str(), &link, H5P_DEFAULT);
    // Must be settled before the object is asked for, since that call would follow a soft or
    // external link to its target.
    if (link.type != H5L_TYPE_HARD) return false;
    H5O_info_t object{};
    Call(onFailure, H5Oget_info_by_name2, group, name.c_str(), &object, H5O_INFO_BASIC, H5P_DEFAULT);
    return object.type == kind;
}

bool HasDataSet(hid_t group, const std::string& name) {
    return HasLink(group, name) && LeadsTo(group, name, H5O_TYPE_DATASET);
}

struct SplitPath {
    // "/a/b/set" gives the name "set" and the group "/a/b". For "set" alone rfind finds nothing,
    // and npos + 1 wraps to 0, so the whole path is the name and the group is empty. "/set" has an
    // empty group too, which Walk takes for the root.
    explicit SplitPath(const std::string& path)
        : name(path.substr(path.rfind('/') + 1)), group(name == path ? "" : path.substr(0, path.rfind('/'))) {}

    std::string name;
    std::string group;
};

/// The paths of the groups that lead to a dataset, from the outermost on: "/a", "/a/b" for "/a/b/set".
std::vector<std::string> GroupsOf(const std::string& dataSetPath) {
    std::vector<std::string> groups;
    const std::string group = SplitPath(dataSetPath).group;
    for (std::size_t start = 0, end = 0; (start = group.find_first_not_of('/', end)) != std::string::npos;) {
        // After the last component find returns npos, which min turns into the end of the text.
        // For "/a/b" the ends are 2 and 4, and the next search from 4 stops the loop.
        end = std::min(group.find('/', start), group.size());
        groups.push_back(group.substr(0, end));
    }
    return groups;
}

}  // namespace

// The address of a function in this module tells LibraryHold which module to hold. Every failure
// of OpenFile is reported as NotOpen, with the first message kept inside the new one.
ContainerFile::ContainerFile(const std::string& path, Staging::StagedFile::Mode mode, const Compression& compression)
    : module_(reinterpret_cast<const void*>(&ToLower)), compression_(compression) {
    try {
        OpenFile(path, mode);
    } catch (const Failure& failure) {
        throw Failure(StatusCode::NotOpen,
                      "Caught H5::Exception opening the file; File Name: \"" + path + "\"; Message: " + failure.what());
    }
    // Needs the open file and its bytes, so it can only be made after OpenFile.
    heap_.emplace(*file_, *bytes_);
    types_.emplace();
    readable_.emplace();
    // The file can be used without them.
    if (mode != Staging::StagedFile::Mode::Create) Attempt([&] { LoadCommittedTypes(); });
}

void ContainerFile::OpenFile(const std::string& path, Staging::StagedFile::Mode mode) {
    bytes_ = std::make_shared<Staging::StagedFile>(path, mode);
    const hid_t access = driver_.emplace(bytes_).AccessList();
    // Room for the chunks that one row crosses, so that reading in small pieces unpacks each of them once.
    constexpr std::size_t cacheBytes = std::size_t{8} << 20;
    constexpr std::size_t cacheSlots = 521;
    constexpr double defaultPreemption = 0.75;
    // The cache belongs to each open dataset. The 0 stands for a metadata setting that the library
    // ignores.
    Call(failed, H5Pset_cache, access, 0, cacheSlots, cacheBytes, defaultPreemption);

    if (mode == Staging::StagedFile::Mode::Create) {
        file_ = Handle(Call(failed, H5Fcreate, path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access));
    } else {
        // The library would quietly make a container of it.
        if (bytes_->Size() == 0) throw Failure(failed, "The file is empty");
        const unsigned flags = mode == Staging::StagedFile::Mode::Read ? H5F_ACC_RDONLY : H5F_ACC_RDWR;
        file_ = Handle(Call(failed, H5Fopen, path.c_str(), flags, access));
    }
    // A disk failure during the opening makes the opening fail, even if the library's own calls
    // succeeded.
    RequireIntact();
}

// The check is handed over as a callable, so that it need not run for a pair of types whose answer
// is already kept.
void ContainerFile::RequireCanHold(hid_t memoryType, hid_t storedType) {
    RequireExpectedType(readable_->Find(memoryType, storedType, [&] { return CanHold(memoryType, storedType); }));
}

void ContainerFile::LoadCommittedTypes() {
    const Handle group = OpenGroupPath("/DataTypes", false);
    if (!group) return;
    for (const std::string& name : LinkNames(*group)) {
        // The name is tested first, which spares the lookup for members that cannot be types.
        // Links that are not hard ones are passed over as well.
        if (Hdf5DataTypes::IsTypeName(name) && LeadsTo(*group, name, H5O_TYPE_NAMED_DATATYPE)) {
            types_->AdoptCommittedType(name, Handle(Call(failed, H5Topen2, *group, name.c_str(), H5P_DEFAULT)));
        }
    }
}

Handle ContainerFile::OpenGroupPath(const std::string& path, bool create) {
    // A path such as "" or "/" gives no group here, whereas Walk would return the root.
    return path.find_first_not_of('/') != std::string::npos ? Walk(path, create) : Handle();
}

// A missing group gives an empty list, but a component that is no group still throws from Walk.
std::vector<std::string> ContainerFile::Members(const std::string& groupPath, H5O_type_t kind) {
    const Handle group = OpenGroupPath(groupPath, false);
    if (!group) return {};
    std::vector<std::string> members = LinkNames(*group, StatusCode::ReadFailed);
    std::erase_if(members,
                  [&](const std::string& name) { return !LeadsTo(*group, name, kind, StatusCode::ReadFailed); });
    return members;
}

std::optional<DataSet> ContainerFile::OpenDataSet(const std::string& path) {
    const SplitPath parts(path);
    const Handle group = Walk(parts.group, false);
    // A soft link, or a group of that name, counts as no dataset, just as a missing name does.
    if (!group || !HasDataSet(*group, parts.name)) return std::nullopt;
    return DataSet(Handle(Call(failed, H5Dopen2, *group, parts.name.c_str(), H5P_DEFAULT)), *this);
}

DataSet ContainerFile::CreateDataSet(const std::string& path, const DataSetLayout& layout) {
    const SplitPath parts(path);
    const Handle group = Walk(parts.group, true);
    const char* const name = parts.name.c_str();
    // The old link has to go first, because H5Dcreate2 refuses a name that is taken. Something
    // else under that name is left alone, and the creation then fails.
    if (HasDataSet(*group, parts.name)) Call(failed, H5Ldelete, *group, name, H5P_DEFAULT);

    // The library reads as many limits as sizes, so the shape of a table must have one axis. An
    // unlimited single axis is also what DataSet later recognises as extendible.
    const Shape limits = layout.kind == DataSetLayout::Table ? Shape{H5S_UNLIMITED} : layout.shape;
    const Handle space(
        Call(failed, H5Screate_simple, static_cast<int>(limits.size()), layout.shape.data(), limits.data()));
    const Handle list = MakeDataSetCreatePropList(layout, compression_);
    Handle created(Call(failed, H5Dcreate2, *group, name, layout.fileType, *space, H5P_DEFAULT, *list, H5P_DEFAULT));
    return {std::move(created), *this};
}

// Stops at the first missing group, since nothing below it can exist. If only "/a" is there,
// "/a/b/set" gives 1, and RemoveDataSet with 1 may then remove "/a/b" but not "/a".
std::size_t ContainerFile::ExistingGroups(const std::string& path) {
    const std::vector<std::string> groups = GroupsOf(path);
    std::size_t existing = 0;
    while (existing < groups.size() && OpenGroupPath(groups[existing], false)) ++existing;
    return existing;
}

void ContainerFile::RemoveDataSet(const std::string& path, std::size_t keptGroups) noexcept {
    try {
        const SplitPath parts(path);
        const Handle group = Walk(parts.group, false);
        if (group && HasDataSet(*group, parts.name)) Call(failed, H5Ldelete, *group, parts.name.c_str(), H5P_DEFAULT);
        const std::vector<std::string> groups = GroupsOf(path);
        for (std::size_t index = groups.size(); index > keptGroups; --index) {
            // A group that stays keeps its parents from being empty, so there is no use in going
            // on outwards.
            if (!RemoveEmptyGroup(groups[index - 1])) break;
        }
    } catch (...) {
        // What remains is a dataset that nothing links to, or a group that holds nothing.
    }
}

bool ContainerFile::RemoveEmptyGroup(const std::string& path) {
    const SplitPath parts(path);
    const Handle parent = Walk(parts.group, false);
    // The last name is taken exactly as spelled, without the case folding of Walk. That suits
    // groups which CreateDataSet made, as they carry the spelling of the path.
    if (!parent || !LeadsTo(*parent, parts.name, H5O_TYPE_GROUP)) return false;
    H5G_info_t members{};
    Call(failed, H5Gget_info_by_name, *parent, parts.name.c_str(), &members, H5P_DEFAULT);
    if (members.nlinks > 0) return false;
    Call(failed, H5Ldelete, *parent, parts.name.c_str(), H5P_DEFAULT);
    // The parent's index would still list the removed group, and Walk would then look for a link
    // that is gone. The indexes are built again when needed.
    nameIndexes_.clear();
    return true;
}

// The helpers go before the file because they hold on to it or to its types. Releasing the handle
// first means that it is not closed a second time, even if H5Fclose fails.
void ContainerFile::Close(bool keepChanges) {
    readable_.reset();
    types_.reset();
    heap_.reset();
    FirstFailure outcome;
    outcome.Run([&] { Call(StatusCode::WriteFailed, H5Fclose, file_.Release()); });
    // Runs after a failed H5Fclose too, but then without keeping the changes, so an incomplete
    // file does not replace the old one.
    outcome.Run([&] { bytes_->Close(keepChanges && outcome.GetStatus().IsSuccess()); });
    Check(outcome.GetStatus());
}

// Repeated slashes are skipped. With create set, the result is a group or an exception, never an
// empty handle.
Handle ContainerFile::Walk(const std::string& path, bool create) {
    Handle group(Call(failed, H5Gopen2, *file_, "/", H5P_DEFAULT));
    std::string walked;
    for (std::size_t start = 0, end = 0; (start = path.find_first_not_of('/', end)) != std::string::npos;) {
        end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        const std::optional<std::string> stored = FindStoredName(*group, walked, component);
        if (stored) {
            if (!LeadsTo(*group, *stored, H5O_TYPE_GROUP)) {
                throw Failure(StatusCode::ReadFailed,
                              "Named item found but is wrong type: Name=" + *stored + "; Path=" + path);
            }
            group = Handle(Call(failed, H5Gopen2, *group, stored->c_str(), H5P_DEFAULT));
        } else if (create) {
            group = Handle(Call(failed, H5Gcreate2, *group, component.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
            // FindStoredName has just built this group's index while missing the name, so this
            // adds to a complete index and does not start a partial one.
            nameIndexes_[walked].emplace(ToLower(component), component);
        } else {
            return {};
        }
        // The stored spelling is used, so that "/Data" and "/data" share one index when the group
        // is stored as "Data".
        walked += "/" + stored.value_or(component);
    }
    return group;
}

std::optional<std::string> ContainerFile::FindStoredName(hid_t group, const std::string& groupPath,
                                                         const std::string& name) {
    // An exact match wins and needs no listing. It also decides between members that differ only
    // in letter case.
    if (HasLink(group, name)) return name;
    auto index = nameIndexes_.find(groupPath);
    if (index == nameIndexes_.end()) {
        NameIndex members;
        // The first name is kept when several fold to the same text. With "AB" and "Ab" stored, a
        // search for "ab" finds "AB", which comes first in byte order.
        for (const std::string& member : LinkNames(group)) members.emplace(ToLower(member), member);
        index = nameIndexes_.emplace(groupPath, std::move(members)).first;
    }
    const auto found = index->second.find(ToLower(name));
    return found != index->second.end() ? std::optional(found->second) : std::nullopt;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
