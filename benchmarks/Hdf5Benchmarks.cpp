// The container against direct calls of the HDF5 library, and how it grows with a sequence and with a large item.

#include <array>
#include <string>

#include <hdf5.h>

#include "benchmarks/Trial.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

using Path = std::filesystem::path;

hid_t Checked(hid_t result) {
    if (result < 0) Check(Status::Error(StatusCode::General, "A direct call of the HDF5 library failed"));
    return result;
}

/// Writes and reads one dataset with the type, shape, chunks and filter of an item that the module has written.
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

struct Setting {
    const char* label;
    const char* name;
    const char* parameters;
};

constexpr auto settings = std::to_array<Setting>({
    {"uncompressed", "", ""},
    {"Deflate", "Deflate", "1"},
    {"SZIP", "SZIP", "NN,8"},
});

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

void AddTransferRows(const Setting& setting, Direction direction) {
    const std::string verb = direction == Direction::Write ? "HDF5: write " : "HDF5: read ";
    AddRow(verb + "2048 x 2048 surface, " + setting.label, AtMost(1.2), [=](Trial& trial) {
        const DoubleMatrix2D surface = MakeSurface(2048, 2048);
        CompareWithDirectCalls(trial, setting, direction, &surface, nullptr);
    });
    AddRow(verb + "64 frames of 1024 x 1024, " + setting.label, AtMost(1.2), [=](Trial& trial) {
        const FrameBuffer frames = MakeFrames(ElementRes::Resolution12, 1024, 1024, 64);
        CompareWithDirectCalls(trial, setting, direction, nullptr, &frames);
    });
}

void AddMemoryRow(Direction direction) {
    const std::string verb = direction == Direction::Write ? "write" : "read";
    AddRow("HDF5: memory to " + verb + " 1 GiB of frames, SZIP", MebibytesAtMost(32), [=](Trial& trial) {
        FrameBuffer frames = MakeFrames(ElementRes::Resolution12, 1024, 1024, 512);
        const auto write = [&] { WriteItems(trial.Path("stack"), settings.back(), nullptr, &frames); };
        if (direction == Direction::Write) return trial.MeasureMemory(write);
        write();
        frames = {};
        trial.MeasureMemory([&] { ReadFrames(trial.Path("stack")); }, std::size_t{1} << 30);
    });
}

const bool added = [] {
    for (const Direction direction : {Direction::Write, Direction::Read}) {
        for (const Setting& setting : settings) AddTransferRows(setting, direction);
        AddMemoryRow(direction);
    }
    return AddSequenceRow("HDF5", "HDF5");
}();

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
