/*
 * Writes one item of each stored kind, damages one of them per case through the HDF5 library, and
 * checks that reading it fails with the expected status. Each `Damage` gets the open file and the
 * path of the item's data set; the small factories build such functions from parameters. `Read`
 * then picks the element's method by the item's name. The file's bytes are restored before each
 * case, so no damage carries over to the next.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using Damage = std::function<void(StoredFile&, const std::string& dataSet)>;

struct Case {
    const char* item;
    Damage damage;
    int code;
    const char* message = "";
};

// The closure copies `type` and `shape`, so a braced shape in the table may be gone when the
// damage is done. The HDF5 type is copied only as an identifier and has to stay open until then,
// as the predefined types do.
Damage Reshaped(hid_t type, const StoredFile::Shape& shape) {
    return [=](StoredFile& file, const std::string& path) { file.Replace(path, type, shape); };
}
Damage Without(const char* name) {
    return [=](StoredFile& file, const std::string& path) { file.RemoveAttribute(path, name); };
}
Damage WithInt(const char* name, std::int64_t value) {
    return [=](StoredFile& file, const std::string& path) { file.SetInt(path, name, value); };
}
// Only the pointers are captured, so both texts must outlive the closure, as literals do. A null
// `text` is a case of its own, which the reader is expected to report as a null string.
Damage WithText(const char* name, const char* text) {
    return [=](StoredFile& file, const std::string& path) { file.SetText(path, name, text); };
}
Damage WithWindow(const char* name, const Window2D& window) {
    return [=](StoredFile& file, const std::string& path) { file.SetWindow(path, name, window); };
}

void Missing(StoredFile& file, const std::string& path) { file.Remove(path); }

// The data set stays intact under another name and the old path still resolves to it, so it is the
// link itself that has to be refused.
void SoftLink(StoredFile& file, const std::string& path) {
    H5Lmove(file.Id(), path.c_str(), file.Id(), "/Moved", H5P_DEFAULT, H5P_DEFAULT);
    H5Lcreate_soft("/Moved", file.Id(), path.c_str(), H5P_DEFAULT, H5P_DEFAULT);
}

// The link replaces the group that holds the data set, not the data set: it takes the name before
// the last slash of `path`. The group must go first, since a link cannot be created under a name
// in use.
void ExternalLink(StoredFile& file, const std::string& path) {
    file.Remove("/Data/Surface");
    H5Lcreate_external(SamplePath("container-measurement.h5").c_str(), "/Data/Surface", file.Id(),
                       path.substr(0, path.rfind('/')).c_str(), H5P_DEFAULT, H5P_DEFAULT);
}

// Six unsigned bytes match what was written as "Bytes" in type and shape, so only the place of the
// storage can give the damage away. The same holds for `VirtualStorage`.
void ExternalStorage(StoredFile& file, const std::string& path) {
    const hid_t list = file.Own(H5Pcreate(H5P_DATASET_CREATE));
    H5Pset_external(list, SamplePath("sdf.txt").c_str(), 0, 6);
    file.Replace(path, H5T_STD_U8LE, {6}, list);
}

void VirtualStorage(StoredFile& file, const std::string& path) {
    const hid_t list = file.Own(H5Pcreate(H5P_DATASET_CREATE));
    H5Pset_virtual(list, file.Space({6}), "other.h5", "/Bytes", file.Space({6}));
    file.Replace(path, H5T_STD_U8LE, {6}, list);
}

void ManyNoDataValues(StoredFile& file, const std::string& path) {
    const std::array<double, 100> values{};
    file.SetAttribute(path, "No Data", H5T_NATIVE_DOUBLE, values.data(), values.size());
}

// The type is borrowed from the intact X converter, so the record passes any check of its type.
// The four zero words stand for two null string pointers and an empty parameter list, a length and
// a pointer.
void ConverterWithNullStrings(StoredFile& file, const std::string& path) {
    const hid_t other = file.Own(H5Aopen_by_name(file.Id(), path.c_str(), "X Converter", H5P_DEFAULT, H5P_DEFAULT));
    const std::array<std::uint64_t, 4> zeros{};
    file.SetAttribute(path, "Z Converter", file.Own(H5Aget_type(other)), zeros.data());
}

/// Of the same shape as the other converters, but with parameters that a double cannot all hold.
void ConverterWithWholeParameters(StoredFile& file, const std::string& path) {
    struct Record {
        const char* category;
        const char* baseUnit;
        hvl_t parameters;
    };
    const hid_t type = file.Own(H5Tcreate(H5T_COMPOUND, sizeof(Record)));
    H5Tinsert(type, "Category", offsetof(Record, category), file.TextType());
    H5Tinsert(type, "BaseUnit", offsetof(Record, baseUnit), file.TextType());
    H5Tinsert(type, "Parameters", offsetof(Record, parameters), file.Own(H5Tvlen_create(H5T_NATIVE_INT64)));
    // This is 9007199254740993, the first positive integer without an exact double: converted, it
    // would become 9007199254740992.
    std::int64_t parameter = (std::int64_t{1} << 53) + 1;
    const Record record{"HeightCat", "Meters", {1, &parameter}};
    file.SetAttribute(path, "Z Converter", type, &record);
}

void WindowWithOneMember(StoredFile& file, const std::string& path) {
    const hid_t type = file.Own(H5Tcreate(H5T_COMPOUND, sizeof(int)));
    H5Tinsert(type, "RowStart", 0, H5T_NATIVE_INT);
    const int rowStart = 3;
    file.SetAttribute(path, "Coordinates", type, &rowStart);
}

// The targets are sized for the sound items, such as 6 bytes for "Bytes" and one row of stride 6
// for "Image". A name not listed here reads nothing and so leaves the element's status as it was.
void Read(DataElement& element, const std::string& item) {
    DoubleMatrix2D doubles;
    IntMatrix2D ints;
    FrameBuffer frames;
    std::vector<char> bytes(6);
    if (item == "Surface") element.ReadDoubleMatrix(item, doubles, nullptr);
    if (item == "Map") element.ReadIntMatrix(item, ints, nullptr);
    if (item == "Frames") element.ReadFrameBuffer(item, frames, nullptr);
    if (item == "Image") element.ReadImage(item, bytes.data(), 2, 1, 6, true);
    if (item == "Bytes") element.ReadData(item, bytes.data(), bytes.size());
}

using Hdf5DamagedItem = ContainerTest;

TEST_F(Hdf5DamagedItem, NeverReadsAsSuccess) {
    const Filer filer = Create();
    DataElement& element = NewMeasurement(*filer);
    element.WriteDoubleMatrix("Surface", SampleSurface());
    element.WriteIntMatrix("Map", SampleIntensity());
    element.WriteFrameBuffer("Frames", SampleFrames(12));
    element.WriteImage("Image", "abcdef", 2, 1, 6, false);
    element.WriteData("Bytes", "abcdef", 6);
    Close(*filer);
    const std::string sound = ReadBytes(Scratch());

    const char* const wrongType = "not the expected data type";
    const char* const uncovered = "do not cover";
    // Each side fits an int, but the products do not stay small. 2^29 squared is 2^58 doubles, or
    // 2^61 bytes. With sides of 3 * 2^29 it is 9 * 2^61 bytes, which is beyond 2^64 and would wrap
    // round to 2^61 in 64 bits.
    constexpr hsize_t huge = hsize_t{1} << 29;
    // Several values are chosen to pass a careless check. A width of 2^32 + 7 becomes the right 7
    // when cut to 32 bits, and a start row of INT_MAX - 2 overflows once the height 6 is added.
    // The allocated window {4, 4, 8, 12} has the size of the frames but lies elsewhere.
    // "Resolution8" is a known name that contradicts the 16-bit data, hence 35, while the unknown
    // "Resolution9" gives 22.
    const std::vector<Case> cases = {
        {"Surface", Missing, 35},
        {"Frames", Missing, 35},
        {"Image", Missing, 35},
        {"Bytes", Missing, 35},
        {"Surface", SoftLink, 35},
        {"Surface", ExternalLink, 35, "wrong type: Name=Surface; Path=/Data/Surface"},
        {"Bytes", ExternalStorage, 35, "another file"},
        {"Bytes", VirtualStorage, 35, "another file"},
        {"Bytes", Reshaped(H5T_STD_U16LE, {6}), 35, wrongType},

        {"Surface", Without("Coordinates"), 35},
        {"Surface", Without("Y Converter"), 35},
        {"Surface", WithInt("Z Converter", 1), 35, wrongType},
        {"Surface", WithText("No Data", "none"), 35, wrongType},
        {"Surface", ManyNoDataValues, 35, "one value"},
        {"Surface", ConverterWithNullStrings, 35, "null string"},
        {"Surface", ConverterWithWholeParameters, 35, wrongType},
        {"Surface", WindowWithOneMember, 35, wrongType},
        {"Surface", WithWindow("Coordinates", {INT_MAX - 2, 0, 7, 6}), 35},
        {"Surface", Reshaped(H5T_IEEE_F64LE, {6, 7, 1}), 35, "Invalid Matrix data shape (not 2D array)"},
        {"Surface", Reshaped(H5T_IEEE_F64LE, {1, (hsize_t{1} << 32) + 7}), 35, "too large"},
        {"Surface", Reshaped(H5T_IEEE_F64LE, {huge, huge}), 25},
        {"Surface", Reshaped(H5T_IEEE_F64LE, {3 * huge, 3 * huge}), 25},
        {"Surface", Reshaped(H5T_STD_I64LE, {6, 7}), 35, wrongType},
        {"Map", Reshaped(H5T_IEEE_F32LE, {6, 7}), 35, wrongType},
        {"Map", Reshaped(H5T_STD_U32LE, {6, 7}), 35, wrongType},

        {"Frames", Reshaped(H5T_IEEE_F32LE, {3, 12, 8}), 35, "not an integer data type"},
        {"Frames", Reshaped(H5T_STD_U32LE, {3, 12, 8}), 35, "not 8-bit or 16-bit integer"},
        {"Frames", Reshaped(H5T_STD_I16LE, {3, 12, 8}), 35, wrongType},
        {"Frames", Reshaped(H5T_STD_U16LE, {12, 8}), 35, "Invalid FrameBuffer data shape (not 3D array)"},
        {"Frames", Reshaped(H5T_STD_U16LE, {3, 8, 8}), 35, uncovered},
        {"Frames", WithWindow("Allocated Window", {4, 4, 8, 12}), 35, uncovered},
        {"Frames", WithWindow("Coordinates", {3, 5, -7, 6}), 35, uncovered},
        {"Frames", WithText("Allocated Window", "all"), 35, wrongType},
        {"Frames", WithText("Element Resolution", "Resolution8"), 35, wrongType},
        {"Frames", WithText("Element Resolution", "Resolution9"), 22},
        {"Frames", WithText("Element Resolution", nullptr), 35, "null string"},
        {"Frames", WithText("Scan Direction", "Up"), 22},
        {"Frames", WithInt("Frame Count", 0), 35, "Invalid FrameBuffer-FrameCount stored in the file"},
        {"Frames", WithInt("Frame Count", std::int64_t{1} << 40), 35, wrongType},

        {"Image", Reshaped(H5T_STD_U8LE, {1, 6}), 35, "Invalid Image data shape (not 3D array)"},
        {"Image", Reshaped(H5T_STD_U8LE, {1, 3, 3}), 35, "do not fit"},
        {"Image", Reshaped(H5T_STD_U8LE, {1, 2, 4}), 35, "do not fit"},
        {"Image", Reshaped(H5T_STD_U8LE, {1, 1, 3}), 35, "do not fit"},
        {"Image", Without("Image Stride"), 35, "The stride parameter"},
    };
    for (const Case& c : cases) {
        WriteBytes(Scratch(), sound);
        // The filer is closed at this point, so the library edits a file that no session holds;
        // `Reopen` then makes the filer read the damaged state.
        Edit([&](StoredFile& file) { c.damage(file, file.Item(c.item)); });
        Reopen(*filer);
        DataElement& damaged = MeasurementOf(*filer);
        Read(damaged, c.item);
        EXPECT_TRUE(Failed(damaged, c.code, c.message)) << "case " << &c - cases.data() << ", " << c.item;
        Close(*filer);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
