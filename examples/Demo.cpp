// A small host: writes a made-up measurement in every format, reads it back and compares.
// Usage: demo DIRECTORY

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <host-interfaces/Core.h>

using namespace Vosk::Dodivizod::Analysis;
namespace fs = std::filesystem;

namespace {

constexpr double wavelength = 632.8e-9;
constexpr double amplitude = 250e-9;
constexpr Window2D area(0, 0, 96, 64);

// What `main` has to know about a filer. `resolution` is also the largest error that `Report`
// accepts, so 0.0 demands that heights come back exactly.
struct Format {
    const char* extension;
    /// The distance, in metres, between two neighbouring heights that the format can store for this surface.
    double resolution;
    bool holdsAcquisition;
};

// The keys are filer names. `main` looks them up with `at`, which throws for a name that is
// missing, so each filer the factory lists needs an entry. Some resolutions follow from the
// constants above and change with them: for "Legacy", 632.8e-9 / 2 / 32768 is about 9.66e-12
// metres.
const std::map<std::string, Format> formats = {
    {"HDF5", {".h5", 0.0, true}},
    {"Legacy", {".dat", wavelength / 2 / 32768, true}},
    {"CodeV", {".int", amplitude / 32766, false}},
    {"SDF", {".sdf", 1e-15, false}},
    {"AdePhaseShift", {".map", amplitude / 32766, false}},
    {"XYZ", {".xyz", 1e-12, false}},
    {"Ascii", {".asc", wavelength / 2 / 32768, false}},
};

// Every operation leaves its outcome in its object's status.
void Check(const Status& status) {
    // The exception ends the whole run in the handler of `main`, with exit code 1.
    if (status.IsFailure()) throw std::runtime_error(status.GetPrintString());
}

DoubleMatrix2D MakeSurface() {
    DoubleMatrix2D surface(area);
    // The converters are part of the test data: the XYZ element, for one, asks for lateral axes
    // and a height converter before it writes.
    surface.GetXUnitManager().SetConverter(std::make_unique<LateralConverter>(2e-6));
    surface.GetYUnitManager().SetConverter(std::make_unique<LateralConverter>(2e-6));
    surface.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(Unit::Meters, wavelength));
    for (int row = 0; row < area.Height(); ++row) {
        for (int column = 0; column < area.Width(); ++column) {
            // Both cosines are 1 at row 0, column 0, so the peak is exactly `amplitude`, and no
            // height exceeds it in magnitude. The resolutions derived from `amplitude` rest on
            // that.
            surface[row][column] = amplitude * std::cos(row / 9.0) * std::cos(column / 13.0);
        }
    }
    return surface;
}

FrameBuffer MakeFrames() {
    FrameBuffer frames;
    Check(frames.ReAllocate(ElementRes::Resolution12, area, 8));
    for (int index = 0; index < frames.GetNumberOfFrames(); ++index) {
        DataWindow2D<std::uint16_t> frame = frames.GetFrame<std::uint16_t>(index, area);
        for (int row = 0; row < area.Height(); ++row) {
            for (int column = 0; column < area.Width(); ++column) {
                // The values stay between 500 and 3500, so the cast drops only the fraction.
                // `index` shifts the phase, which makes the frames differ and lets a mix-up of
                // frames show.
                frame[row][column] = static_cast<std::uint16_t>(2000 + 1500 * std::sin(index + (row + column) / 5.0));
            }
        }
    }
    return frames;
}

template <class Kind, class Write>
void WriteFile(const std::string& format, const fs::path& path, DataElementCategory category, Write write) {
    const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create(format));
    filer->Open(path.wstring(), DataFiler::Create);
    Check(filer->GetStatus());
    auto* const element = dynamic_cast<Kind*>(filer->CreateElement("Demo", category));
    Check(filer->GetStatus());
    element->GetAttributes()->SetAttribute("Comment", "Made up for the demo");
    write(*element);
    Check(element->GetStatus());
    // Only a Close that succeeds says that everything was stored.
    filer->Close();
    Check(filer->GetStatus());
}

template <class Kind, class Read>
void ReadFile(const fs::path& path, DataElementCategory category, Read read) {
    Status status;
    // Only the path is given, not the format, so this also tries whether the factory finds a filer
    // for the file. The status is a separate object because a failed open may leave no filer to
    // ask.
    const std::unique_ptr<DataFiler> filer(DataFilerFactory::Open(path.wstring(), DataFiler::ReadOnly, &status));
    Check(status);
    auto* const element = dynamic_cast<Kind*>(filer->GetElement(category));
    // Null stands both for a missing element and for one of another kind.
    if (element == nullptr) throw std::runtime_error(path.string() + " lacks its element");
    read(*element);
    Check(element->GetStatus());
}

template <class T>
double LargestError(const DataWindow2D<T>& written, const DataWindow2D<T>& read) {
    // Infinity exceeds every resolution, so `Report` marks the file as off without a special case.
    // The windows must match before the loops use the indices of one matrix on the other.
    if (Window2D(read) != Window2D(written)) return INFINITY;
    double largest = 0.0;
    for (int row = 0; row < written.Height(); ++row) {
        for (int column = 0; column < written.Width(); ++column) {
            // Has to precede the subtraction: `std::max` keeps `largest` when compared with NaN,
            // so a lost height could go unnoticed.
            if (read.IsNoData(read[row][column])) return INFINITY;
            // 16-bit counts are promoted to `int` before the subtraction, so 500 - 3500 gives
            // -3000 and an error of 3000, with no wrap-around.
            largest = std::max<double>(largest, std::abs(read[row][column] - written[row][column]));
        }
    }
    return largest;
}

bool Report(const std::string& format, const fs::path& path, double error, double resolution, const char* unit) {
    // Equality passes, which is what lets a resolution of 0.0 accept an exact copy.
    const bool good = error <= resolution;
    std::printf("%-14s %-18s %7ju bytes   largest error %-9.3g resolution %-9.3g %-7s %s\n", format.c_str(),
                path.filename().c_str(), fs::file_size(path), error, resolution, unit, good ? "ok" : "OFF");
    return good;
}

bool TryMeasurement(const std::string& format, const fs::path& path, double resolution) {
    const DoubleMatrix2D surface = MakeSurface();
    const IntMatrix2D* const noIntensity = nullptr;
    WriteFile<MeasurementElement>(format, path, DataElementCategory::Measurement, [&](MeasurementElement& element) {
        element.WriteMeasurement(&surface, noIntensity, nullptr);
    });
    DoubleMatrix2D read;  // A new matrix asks for metres, whatever the file holds.
    ReadFile<MeasurementElement>(path, DataElementCategory::Measurement,
                                 [&](MeasurementElement& element) { element.ReadSurface(read, nullptr); });
    return Report(format, path, LargestError(surface, read), resolution, "m");
}

bool TryAcquisition(const std::string& format, const fs::path& path) {
    const FrameBuffer frames = MakeFrames();
    WriteFile<AcquisitionElement>(format, path, DataElementCategory::Acquisition, [&](AcquisitionElement& element) {
        element.WriteAcquisition({.frameBuffer = &frames});
    });
    FrameBuffer read;
    ReadFile<AcquisitionElement>(path, DataElementCategory::Acquisition,
                                 [&](AcquisitionElement& element) { element.ReadFrameBuffer(read, nullptr); });
    double error = 0.0;
    for (int index = 0; index < frames.GetNumberOfFrames(); ++index) {
        // Each buffer supplies its own window, so a changed size reaches `LargestError` as a
        // mismatch.
        error = std::max(error, LargestError(frames.GetFrame<std::uint16_t>(index, frames),
                                             read.GetFrame<std::uint16_t>(index, read)));
    }
    return Report(format, path, error, 0.0, "counts");
}

}  // namespace

int main(int argc, char** argv) try {
    const fs::path directory = argc > 1 ? argv[1] : ".";
    fs::create_directories(directory);

    // Declared before the loop, so it outlives the filers that are made and destroyed within it.
    const ModuleLoader module;
    Check(module.GetStatus());

    bool good = true;
    for (const std::string& name : DataFilerFactory::GetFilerNames()) {
        const Format& format = formats.at(name);
        const std::string extension = format.extension;
        // `&=` always evaluates its right side, so an inaccurate format does not keep the others
        // from being tried; an exception does.
        good &= TryMeasurement(name, directory / ("measurement" + extension), format.resolution);
        if (format.holdsAcquisition) good &= TryAcquisition(name, directory / ("acquisition" + extension));
    }
    return good ? 0 : 1;
} catch (const std::exception& error) {
    std::fprintf(stderr, "demo: %s\n", error.what());
    return 1;
}
