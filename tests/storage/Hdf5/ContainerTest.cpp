/*
 * Gives the container tests two ways around the filer: StoredFile changes a closed file directly
 * through the HDF5 library, and Dump shows its content as h5dump prints it. Edit opens a
 * StoredFile for the length of one call, so a test closes its filer, edits, and reopens. The
 * fixture also watches for leaks: it notes the library's identifiers at the start and checks at
 * the end that none handed out since is still open.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

#include <sstream>
#include <stdexcept>

namespace Vosk::Dodivizod::Tests {
namespace {

// HDF5 reports failure by a negative number, for identifiers and plain results alike, so both pass
// through here.
hid_t Checked(hid_t result) {
    if (result < 0) throw std::runtime_error("A call of the HDF5 library failed");
    return result;
}

/// One new identifier of each kind that belongs to no file. The library numbers those of a kind in order.
std::vector<hid_t> ProbeIdentifiers() {
    const std::vector<hid_t> probes = {H5Screate(H5S_SCALAR), H5Pcreate(H5P_FILE_ACCESS), H5Tcopy(H5T_NATIVE_INT)};
    // Released at once; what the caller keeps are bare numbers that mark a point in the sequence.
    for (const hid_t probe : probes) H5Idec_ref(probe);
    return probes;
}

// Called by H5Aiterate2 for each attribute of the source. A result of 0 goes on to the next, and a
// negative one ends the iteration as a failure.
herr_t CopyAttribute(hid_t source, const char* name, const H5A_info_t* /*info*/, void* target) {
    const hid_t attribute = H5Aopen(source, name, H5P_DEFAULT);
    const hid_t type = H5Aget_type(attribute);
    const hid_t space = H5Aget_space(attribute);
    const hid_t copy = H5Acreate2(*static_cast<hid_t*>(target), name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    // Room for 64 bytes, which the value of a copied attribute must not exceed.
    std::array<std::uint64_t, 8> value{};
    const herr_t result = H5Aread(attribute, type, value.data()) < 0 ? -1 : H5Awrite(copy, type, value.data());
    // Frees the memory that the library allocated for variable-length text while reading.
    H5Dvlen_reclaim(type, space, H5P_DEFAULT, value.data());
    for (const hid_t id : {copy, space, type, attribute}) H5Idec_ref(id);
    return result;
}

}  // namespace

StoredFile::StoredFile(const Path& path) : file_(Checked(H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT))) {}

// Identifiers go before the file, because HDF5 keeps a file open as long as objects in it are.
StoredFile::~StoredFile() {
    for (const hid_t id : owned_) H5Idec_ref(id);
    H5Fclose(file_);
}

// Checks before it stores, so a failed call throws and owned_ holds valid identifiers alone. They
// live until the StoredFile ends.
hid_t StoredFile::Own(hid_t id) { return owned_.emplace_back(Checked(id)); }

hid_t StoredFile::Space(const Shape& shape) {
    // Without maximum sizes the current ones are fixed.
    return Own(H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr));
}

hid_t StoredFile::TextType() {
    const hid_t type = Own(H5Tcopy(H5T_C_S1));
    // A value of this type is a pointer to text ending in zero, not the text itself.
    Checked(H5Tset_size(type, H5T_VARIABLE));
    return type;
}

hid_t StoredFile::RowType() {
    const hid_t type = Own(H5Tcreate(H5T_COMPOUND, sizeof(Row)));
    std::size_t index = 0;
    // sizeof name is the size of a pointer, not of the text, so the members lie at 0, 8 and 16
    // where pointers have eight bytes. This must match the layout of Row.
    for (const char* name : {"Source", "Link", "Destination"}) H5Tinsert(type, name, sizeof name * index++, TextType());
    return type;
}

// Finds the path of an entry whose name the test does not know: in descending order of names,
// index 0 is the last one in the group.
std::string StoredFile::Item(const std::string& item) const {
    const std::string group = "/Data/" + item;
    std::array<char, 100> name{};
    Checked(
        H5Lget_name_by_idx(file_, group.c_str(), H5_INDEX_NAME, H5_ITER_DEC, 0, name.data(), name.size(), H5P_DEFAULT));
    return group + "/" + name.data();
}

void StoredFile::Remove(const std::string& path) { Checked(H5Ldelete(file_, path.c_str(), H5P_DEFAULT)); }

void StoredFile::RemoveAttribute(const std::string& object, const std::string& name) {
    // A missing attribute is no failure. A negative answer, as for a missing object, goes on to
    // the deletion, which then throws.
    if (H5Aexists_by_name(file_, object.c_str(), name.c_str(), H5P_DEFAULT) == 0) return;
    Checked(H5Adelete_by_name(file_, object.c_str(), name.c_str(), H5P_DEFAULT));
}

// The type describes both the file and the memory, so values must already have its byte order and
// layout. A count of 0 gives an attribute without a value.
void StoredFile::SetAttribute(const std::string& object, const std::string& name, hid_t type, const void* values,
                              hsize_t count) {
    // HDF5 does not create an attribute over one of the same name.
    RemoveAttribute(object, name);
    const hid_t attribute = Checked(H5Acreate_by_name(file_, object.c_str(), name.c_str(), type, Space({count}),
                                                      H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    Checked(H5Awrite(attribute, type, values));
    H5Aclose(attribute);
}

void StoredFile::SetInt(const std::string& object, const std::string& name, std::int64_t value) {
    SetAttribute(object, name, H5T_NATIVE_INT64, &value);
}

void StoredFile::SetText(const std::string& object, const std::string& name, const char* text) {
    // The element is the pointer, so its address is passed; a null text is stored as a null
    // string.
    SetAttribute(object, name, TextType(), &text);
}

void StoredFile::SetWindow(const std::string& object, const std::string& name, const Window2D& window) {
    // Same order as the member names below, which take offsets 0, 4, 8 and 12 for ints of four
    // bytes.
    const std::array values = {window.RowStart(), window.ColumnStart(), window.Width(), window.Height()};
    const hid_t type = Own(H5Tcreate(H5T_COMPOUND, sizeof values));
    std::size_t index = 0;
    for (const char* member : {"RowStart", "ColumnStart", "Width", "Height"}) {
        H5Tinsert(type, member, sizeof(int) * index++, H5T_NATIVE_INT);
    }
    SetAttribute(object, name, type, values.data());
}

// Puts a new dataset in the place of an old one, with the old attributes but without its data; the
// caller writes what it needs. The default creation list here means chunks of one element, so a
// contiguous dataset needs a list of its own.
hid_t StoredFile::Replace(const std::string& path, hid_t type, const Shape& shape, hid_t creationList) {
    if (creationList == H5P_DEFAULT) {
        creationList = Own(H5Pcreate(H5P_DATASET_CREATE));
        Checked(H5Pset_chunk(creationList, static_cast<int>(shape.size()), Shape(shape.size(), 1).data()));
    }
    // Opened before its link is removed: the object lives on while it is open, and its attributes
    // can still be copied.
    const hid_t former = Own(H5Dopen2(file_, path.c_str(), H5P_DEFAULT));
    Remove(path);
    hid_t created = Own(H5Dcreate2(file_, path.c_str(), type, Space(shape), H5P_DEFAULT, creationList, H5P_DEFAULT));
    Checked(H5Aiterate2(former, H5_INDEX_NAME, H5_ITER_INC, nullptr, CopyAttribute, &created));
    return created;
}

void StoredFile::SetTable(const std::vector<Row>& rows) {
    // A fresh creation list is not H5P_DEFAULT, so the table is not chunked.
    const hid_t table = Replace("/MetaData", RowType(), {rows.size()}, Own(H5Pcreate(H5P_DATASET_CREATE)));
    // An empty vector may have no data pointer, and there is nothing to write.
    if (!rows.empty()) Checked(H5Dwrite(table, RowType(), H5S_ALL, H5S_ALL, H5P_DEFAULT, rows.data()));
}

ContainerTest::ContainerTest() : firstIdentifiers_(ProbeIdentifiers()) {}

// Runs after the members of the derived fixture are gone, so a filer held there has had its chance
// to release everything.
ContainerTest::~ContainerTest() {
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
    const std::vector<hid_t> last = ProbeIdentifiers();
    for (std::size_t kind = 0; kind < last.size(); ++kind) {
        int open = 0;
        // Identifiers of a kind are numbered in order, so those the test used lie between the two
        // probes. If the first was n and the last is n + 3, then n, n + 1 and n + 2 must all be
        // invalid by now.
        for (hid_t id = firstIdentifiers_[kind]; id < last[kind]; ++id) open += H5Iis_valid(id);
        EXPECT_EQ(open, 0) << "identifiers of kind " << kind;
    }
}

ContainerTest::Filer ContainerTest::CreateToUpdate() const {
    Filer filer = Create();
    Reopen(*filer, DataFiler::ReadWrite);
    return filer;
}

void ContainerTest::Reopen(DataFiler& filer, std::uint32_t access) const {
    // Throws on either sign of failure, so that a test does not go on with a file that is not
    // open.
    if (!filer.Open(Scratch().wstring(), access) || filer.GetStatus().IsFailure()) {
        throw std::runtime_error(filer.GetStatus().GetPrintString());
    }
}

void ContainerTest::Edit(const std::function<void(StoredFile&)>& edit) const {
    // Closed again on return, also when the edit throws, so that the filer can open the file next.
    StoredFile file(Scratch());
    edit(file);
}

std::string ContainerTest::Dump(const std::string& options) const {
    std::istringstream words(OutputOf("h5dump " + options + " " + Scratch().string()));
    std::string text;
    // Reduces line breaks and indentation to single blanks, so expected texts do not depend on the
    // layout of h5dump.
    for (std::string word; words >> word;) text += word + " ";
    return text;
}

std::string SomeBytes(std::size_t count) {
    std::string bytes(count, '\0');
    // The same on each run, with the sum cut to eight bits: i = 10 gives 14 + 10 = 24, and i = 40
    // gives 228 + 40 = 268, stored as 12.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * i / 7 + i);
    return bytes;
}

}  // namespace Vosk::Dodivizod::Tests
