// Writes the container that the samples lack: one with the other three kinds of element and every type of item.
// Usage: make_seed FILE

#include <array>
#include <memory>

#include "host-interfaces/Core.h"

using namespace Vosk::Dodivizod::Analysis;

int main(int /*argc*/, char** argv) {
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
    if (!filer->Open(DecodeUtf8(argv[1]).value(), DataFiler::Create)) return 1;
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
