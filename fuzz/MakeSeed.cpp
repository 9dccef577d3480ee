// Writes the seeds that the samples lack. Without a filer's name: a container with the other three kinds of element and
// every type of item. With one: a measurement of that format whose text is half as long again as the text reader's
// buffer, so that lines and values also straddle the places where the reader refills it.
// Usage: make_seed FILE [FILER]

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "host-interfaces/Core.h"

using namespace Vosk::Dodivizod::Analysis;

namespace {

constexpr std::uintmax_t textBuffer = std::uintmax_t{64} << 10;

int WriteContainer(const std::wstring& path) {
    const Window2D window(3, 5, 7, 6);
    const IntMatrix2D counts(window);
    const DoubleMatrix2D heights(window);
    FrameBuffer frames;
    frames.ReAllocate(ElementRes::Resolution10, window, 2);
    const std::array<char, 40> bytes{};
    const UnitNumber resolution(2.0, std::make_unique<LinearConverter>(Unit::MicroMeters));
    PropertyBag bag;
    bag.SetValue("Pitch", resolution);
    bag.SetValue("Taken", TimeStampRecord{1247580300});
    bag.SetValue("Site", std::wstring(L"Z\u00FCrich"));

    const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create("HDF5"));
    if (!filer->Open(path, DataFiler::Create)) return 1;
    auto& acquisition =
        dynamic_cast<AcquisitionElement&>(*filer->CreateElement("Scan", DataElementCategory::Acquisition));
    acquisition.WriteAcquisition({.frameBuffer = &frames, .contrast = &counts});
    acquisition.SetDataContext(&window, &resolution, &bag);
    auto& instrument =
        dynamic_cast<SysCharElement&>(*filer->CreateElement("Instrument", DataElementCategory::SystemCharacterization));
    instrument.WriteDataCubeData(bytes.data(), bytes.size());
    instrument.WriteSystemError(Qualifier("Left"), heights);
    auto& signal =
        dynamic_cast<VolantrixSignalElement&>(*filer->CreateElement("Signal", DataElementCategory::VolantrixSignal));
    signal.WriteQuadrantCheckImage(0, bytes.data(), 3, 4, 10, false);
    signal.SetGroupAttributes(0, bag);
    filer->Close();
    return filer->GetStatus().GetCode();
}

/// A surface of `rows` rows and the intensity over it. A format without points without data gets none.
int WriteMeasurement(const std::string& format, const std::wstring& path, int rows) {
    const Window2D window(0, 0, 64, rows);
    DoubleMatrix2D surface(window);
    surface.GetXUnitManager().SetConverter(std::make_unique<LateralConverter>(2e-6));
    surface.GetYUnitManager().SetConverter(std::make_unique<LateralConverter>(2e-6));
    surface.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(Unit::Meters, 632.8e-9));
    IntMatrix2D intensity(window);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < window.Width(); ++column) {
            const bool hole = format != "SDF" && (row * 7 + column) % 97 == 0;
            surface[row][column] = hole ? surface.NoData() : 250e-9 * std::cos(row / 9.0) * std::cos(column / 13.0);
            intensity[row][column] = (row * 131 + column * 17) % 4096;
        }
    }
    const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create(format));
    if (!filer->Open(path, DataFiler::Create)) return 1;
    auto* const element =
        dynamic_cast<MeasurementElement*>(filer->CreateElement("Seed", DataElementCategory::Measurement));
    if (element == nullptr) return 1;
    element->WriteMeasurement(&surface, &intensity, nullptr);
    if (element->GetStatus().IsFailure()) return element->GetStatus().GetCode();
    filer->Close();
    return filer->GetStatus().GetCode();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path file = argv[1];
    const std::wstring path = DecodeUtf8(file.string()).value();
    if (argc < 3) return WriteContainer(path);
    for (int rows = 16; rows <= 4096; rows *= 2) {
        std::filesystem::remove(file);
        if (const int code = WriteMeasurement(argv[2], path, rows); code != 0) return code;
        if (std::filesystem::file_size(file) > textBuffer * 3 / 2) return 0;
    }
    return 1;
}
