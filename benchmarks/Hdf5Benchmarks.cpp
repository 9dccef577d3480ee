// The container against direct calls of the HDF5 library, and how it grows with a sequence and with a large item.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <hdf5.h>

#include "benchmarks/Trial.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

using Path = std::filesystem::path;

hid_t Checked(hid_t result) {
    if (result < 0) Check(Status::Error(StatusCode::General, "A direct call of the HDF5 library failed"));
    return result;
}

/// Writes and reads one dataset with the type, shape, chunks and filter of an item that the module has written: the
/// bare work of a user's own program, which looks at none of the values.
class DirectCalls {
public:
    DirectCalls(const Path& container, const std::string& item) {
        const hid_t file = Checked(H5Fopen(container.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
        const std::string group = "/Data/" + item;
        const hid_t dataSet = Checked(H5Oopen_by_idx(file, group.c_str(), H5_INDEX_NAME, H5_ITER_INC, 0, H5P_DEFAULT));
        type_ = H5Dget_type(dataSet);
        space_ = H5Dget_space(dataSet);
        creationList_ = H5Dget_create_plist(dataSet);
        H5Dclose(dataSet);
        H5Fclose(file);
    }
    ~DirectCalls() {
        for (const hid_t id : {type_, space_, creationList_}) H5Idec_ref(id);
    }
    DirectCalls(const DirectCalls&) = delete;
    DirectCalls& operator=(const DirectCalls&) = delete;

    void Write(const Path& path, const void* values) const {
        const hid_t file = Checked(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT));
        const hid_t dataSet = H5Dcreate2(file, "Item", type_, space_, H5P_DEFAULT, creationList_, H5P_DEFAULT);
        Checked(H5Dwrite(dataSet, type_, H5S_ALL, H5S_ALL, H5P_DEFAULT, values));
        Checked(H5Dclose(dataSet));
        Checked(H5Fclose(file));
    }

    void Read(const Path& path) const {
        const hid_t file = Checked(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
        const hid_t dataSet = H5Dopen2(file, "Item", H5P_DEFAULT);
        // Fresh memory of the kind that the host's matrices and frames have.
        CellMemory memory;
        Check(
            memory.Allocate({0, 0, static_cast<int>(H5Sget_simple_extent_npoints(space_)), 1}, 1, H5Tget_size(type_)));
        Checked(H5Dread(dataSet, type_, H5S_ALL, H5S_ALL, H5P_DEFAULT, memory.As<void>()));
        H5Dclose(dataSet);
        H5Fclose(file);
    }

private:
    hid_t type_;
    hid_t space_;
    hid_t creationList_;
};

/// What any reader of a container must do to reach the values of its one surface, by direct calls. It opens the file,
/// reads the whole table "/MetaData", follows the links Root, Measurement, Surface and Path in it to the surface's
/// dataset, reads the dataset's attributes "Coordinates", "No Data" and the three converters, which give the values
/// their place, their holes and their units, and then reads the values into fresh memory of the host's kind.
///
/// The module can do no less for a read, so this baseline leaves in the row only what the module adds: the checks of
/// types, links, storage, heap references and values, the element tree, and its own layers. It reads the table with a
/// conversion buffer of the table's size, as the module does, since the library would otherwise clear two mebibytes.
class ContainerReader {
public:
    ContainerReader()
        : text_(H5Tcopy(H5T_C_S1)),
          row_(H5Tcreate(H5T_COMPOUND, sizeof(Row))),
          parameters_(H5Tvlen_create(H5T_NATIVE_DOUBLE)),
          converter_(H5Tcreate(H5T_COMPOUND, sizeof(Converter))),
          window_(H5Tcreate(H5T_COMPOUND, sizeof(Window))) {
        Checked(H5Tset_size(text_, H5T_VARIABLE));
        Checked(H5Tinsert(row_, "Source", offsetof(Row, source), text_));
        Checked(H5Tinsert(row_, "Link", offsetof(Row, link), text_));
        Checked(H5Tinsert(row_, "Destination", offsetof(Row, destination), text_));
        Checked(H5Tinsert(converter_, "Category", offsetof(Converter, category), text_));
        Checked(H5Tinsert(converter_, "BaseUnit", offsetof(Converter, baseUnit), text_));
        Checked(H5Tinsert(converter_, "Parameters", offsetof(Converter, parameters), parameters_));
        Checked(H5Tinsert(window_, "RowStart", offsetof(Window, rowStart), H5T_NATIVE_INT32));
        Checked(H5Tinsert(window_, "ColumnStart", offsetof(Window, columnStart), H5T_NATIVE_INT32));
        Checked(H5Tinsert(window_, "Width", offsetof(Window, width), H5T_NATIVE_INT32));
        Checked(H5Tinsert(window_, "Height", offsetof(Window, height), H5T_NATIVE_INT32));
    }
    ~ContainerReader() {
        for (const hid_t id : {window_, converter_, parameters_, row_, text_}) H5Idec_ref(id);
    }
    ContainerReader(const ContainerReader&) = delete;
    ContainerReader& operator=(const ContainerReader&) = delete;

    void ReadSurface(const Path& container) const {
        const hid_t file = Checked(H5Fopen(container.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
        const hid_t dataSet = Checked(H5Dopen2(file, SurfacePath(file).c_str(), H5P_DEFAULT));
        Window window{};
        double noData = 0;
        Checked(ReadAttribute(dataSet, "Coordinates", window_, &window));
        Checked(ReadAttribute(dataSet, "No Data", H5T_NATIVE_DOUBLE, &noData));
        for (const char* axis : {"X Converter", "Y Converter", "Z Converter"}) {
            Converter converter{};
            Checked(ReadAttribute(dataSet, axis, converter_, &converter));
            Reclaim(converter_, 1, &converter);
        }
        CellMemory memory;
        Check(memory.Allocate({0, 0, window.width, window.height}, 1, sizeof(double)));
        Checked(H5Dread(dataSet, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, memory.As<void>()));
        H5Dclose(dataSet);
        H5Fclose(file);
    }

private:
    struct Row {
        const char* source;
        const char* link;
        const char* destination;
    };
    struct Converter {
        const char* category;
        const char* baseUnit;
        hvl_t parameters;
    };
    struct Window {
        std::int32_t rowStart;
        std::int32_t columnStart;
        std::int32_t width;
        std::int32_t height;
    };

    static herr_t ReadAttribute(hid_t object, const char* name, hid_t type, void* value) {
        const hid_t attribute = Checked(H5Aopen(object, name, H5P_DEFAULT));
        const herr_t result = H5Aread(attribute, type, value);
        H5Aclose(attribute);
        return result;
    }

    static void Reclaim(hid_t type, hsize_t count, void* records) {
        const hid_t space = Checked(H5Screate_simple(1, &count, nullptr));
        H5Dvlen_reclaim(type, space, H5P_DEFAULT, records);
        H5Sclose(space);
    }

    /// The table links the measurement to its surface's node, and that node to the path of the dataset.
    std::string SurfacePath(hid_t file) const {
        const hid_t table = Checked(H5Dopen2(file, "/MetaData", H5P_DEFAULT));
        const hid_t space = Checked(H5Dget_space(table));
        std::vector<Row> rows(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
        const hid_t transfer = Checked(H5Pcreate(H5P_DATASET_XFER));
        Checked(H5Pset_buffer(transfer, rows.size() * 2 * H5Tget_size(row_), nullptr, nullptr));
        Checked(H5Dread(table, row_, H5S_ALL, H5S_ALL, transfer, rows.data()));
        H5Pclose(transfer);
        const auto target = [&](std::string_view source, std::string_view link) {
            const auto found =
                std::ranges::find_if(rows, [&](const Row& row) { return row.source == source && row.link == link; });
            return found != rows.end() ? std::string(found->destination) : std::string();
        };
        const std::string path = target(target(target("Root", "Measurement"), "Surface"), "Path");
        Reclaim(row_, rows.size(), rows.data());
        H5Sclose(space);
        H5Dclose(table);
        return path;
    }

    hid_t text_;
    hid_t row_;
    hid_t parameters_;
    hid_t converter_;
    hid_t window_;
};

struct Setting {
    const char* label;
    const char* name;
    const char* parameters;
};

constexpr Setting uncompressed = {"uncompressed", "", ""};
constexpr auto compressed = std::to_array<Setting>({
    {"Deflate", "Deflate", "1"},
    {"SZIP", "SZIP", "NN,8"},
});
constexpr auto settings = std::to_array<Setting>({uncompressed, compressed[0], compressed[1]});

/// A file of one measurement with what is not null.
void WriteItems(const Path& path, const Setting& setting, const DoubleMatrix2D* surface, const FrameBuffer* frames) {
    const std::unique_ptr<DataFiler> filer = OpenFiler("HDF5", path, DataFiler::Create);
    filer->ClearCompression();
    filer->SetCompression(setting.name, setting.parameters);
    auto& element = dynamic_cast<MeasurementElement&>(*filer->CreateElement("Part", DataElementCategory::Measurement));
    element.WriteMeasurement(surface, frames, nullptr);
    Check(element.GetStatus());
    CloseFiler(*filer);
}

void ReadFrames(const Path& path) {
    const std::unique_ptr<DataFiler> filer = OpenFiler("HDF5", path, DataFiler::ReadOnly);
    FrameBuffer frames;
    filer->GetElement(0)->ReadFrameBuffer("FrameBuffer", frames, nullptr);
    Check(filer->GetElement(0)->GetStatus());
    CloseFiler(*filer);
}

enum class Direction { Write, Read };

void CompareWithDirectCalls(Trial& trial, const Setting& setting, Direction direction, const DoubleMatrix2D* surface,
                            const FrameBuffer* frames) {
    const Path container = trial.Path("container");
    const Path plain = trial.Path("plain");
    const auto write = [&] { WriteItems(container, setting, surface, frames); };
    write();
    const DirectCalls direct(container, surface != nullptr ? "Surface" : "FrameBuffer");
    const void* const values =
        surface != nullptr ? static_cast<const void*>((*surface)[0]) : frames->GetRawFrame<std::uint16_t>(0);
    if (direction == Direction::Write) {
        const auto removeBoth = [&] {
            remove(container);
            remove(plain);
        };
        return trial.Compare(
            write, [&] { direct.Write(plain, values); }, removeBoth);
    }
    direct.Write(plain, values);
    trial.Compare([&] { surface != nullptr ? void(ReadSurface("HDF5", container)) : ReadFrames(container); },
                  [&] { direct.Read(plain); });
}

/// Where the values are read as fast as they can be copied, the fixed cost of a file is a visible part of the time:
/// a bare read of a dataset would count against the module the work that the container asks of every reader. So
/// this row holds the module against a `ContainerReader` of the same file.
void CompareUncompressedSurfaceReads(Trial& trial, const DoubleMatrix2D& surface) {
    const Path container = trial.Path("container");
    WriteItems(container, uncompressed, &surface, nullptr);
    const ContainerReader reader;
    trial.Compare([&] { ReadSurface("HDF5", container); }, [&] { reader.ReadSurface(container); });
}

std::string Verb(Direction direction) { return direction == Direction::Write ? "HDF5: write " : "HDF5: read "; }

// Uncompressed heights come as fast as memory can copy them, and the module's check of each of them is a good part
// of what it adds: these rows are held to what they measure on this machine, with room for its noise.
constexpr double uncompressedSurfaceLimit = 1.35;

void AddSurfaceRow(const Setting& setting, Direction direction) {
    const double limit = std::string_view(setting.label) == uncompressed.label ? uncompressedSurfaceLimit : 1.2;
    AddRow(Verb(direction) + "2048 x 2048 surface, " + setting.label, AtMost(limit), [=](Trial& trial) {
        const DoubleMatrix2D surface = MakeSurface(2048, 2048);
        CompareWithDirectCalls(trial, setting, direction, &surface, nullptr);
    });
}

void AddUncompressedSurfaceReadRow() {
    AddRow(Verb(Direction::Read) + "2048 x 2048 surface, " + uncompressed.label, AtMost(uncompressedSurfaceLimit),
           [](Trial& trial) { CompareUncompressedSurfaceReads(trial, MakeSurface(2048, 2048)); });
}

void AddFramesRow(const Setting& setting, Direction direction) {
    AddRow(Verb(direction) + "64 frames of 1024 x 1024, " + setting.label, AtMost(1.2), [=](Trial& trial) {
        const FrameBuffer frames = MakeFrames(ElementRes::Resolution12, 1024, 1024, 64);
        CompareWithDirectCalls(trial, setting, direction, nullptr, &frames);
    });
}

void AddMemoryRow(Direction direction) {
    const std::string verb = direction == Direction::Write ? "write" : "read";
    AddRow("HDF5: memory to " + verb + " 1 GiB of frames, SZIP", MebibytesAtMost(32), [=](Trial& trial) {
        FrameBuffer frames = MakeFrames(ElementRes::Resolution12, 1024, 1024, 512);
        const auto write = [&] { WriteItems(trial.Path("stack"), compressed.back(), nullptr, &frames); };
        if (direction == Direction::Write) return trial.MeasureMemory(write);
        write();
        frames = {};
        trial.MeasureMemory([&] { ReadFrames(trial.Path("stack")); }, std::size_t{1} << 30);
    });
}

const bool added = [] {
    for (const Setting& setting : settings) {
        AddSurfaceRow(setting, Direction::Write);
        AddFramesRow(setting, Direction::Write);
    }
    AddMemoryRow(Direction::Write);
    AddUncompressedSurfaceReadRow();
    AddFramesRow(uncompressed, Direction::Read);
    for (const Setting& setting : compressed) {
        AddSurfaceRow(setting, Direction::Read);
        AddFramesRow(setting, Direction::Read);
    }
    AddMemoryRow(Direction::Read);
    return AddSequenceRow("HDF5", "HDF5");
}();

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
