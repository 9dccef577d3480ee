// What a refused write leaves in a new file: in each format, every kind of refusal leaves the same as an element
// that got no data at all.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// A surface with one height that no format stores.
DoubleMatrix2D WithMinusInfinity() {
    // The other points all get 1e-9, an ordinary height, so the refusal can come only from row 1,
    // column 1.
    return MakeSurface({0, 0, 3, 2}, [](int row, int column) { return row == 1 && column == 1 ? -INFINITY : 1e-9; });
}

/// Frames with a pixel above their top value.
FrameBuffer WithPixelAboveTop(int bits) {
    FrameBuffer frames = SampleFrames(bits);
    // `bits` has to stay below 16. For 10 bits the pixel becomes 1 << 10 = 1024, one above the top
    // value 1023; for 16 bits the cast would turn 65536 into 0, an ordinary pixel.
    frames.GetFrame<std::uint16_t>(1, frames)[1][2] = static_cast<std::uint16_t>(1 << bits);
    return frames;
}

/// A write that the element refuses; it answers the element's status.
using Write = std::function<Status(DataFiler& filer)>;

// Each builder answers a function that makes its own element in the filer it is given, writes once
// and answers the element's status. The function holds the data itself, so one Write can serve
// several rows of the table.
class RefusedWrites : public FormatTest {
protected:
    static Write OnSurface(DoubleMatrix2D surface, std::optional<IntMatrix2D> intensity = std::nullopt) {
        // Captured by copy, since the parameters are gone by the time the function runs. The
        // pointers handed to the element then point into the function's own copies.
        return [=](DataFiler& filer) {
            MeasurementElement& element = NewMeasurement(filer);
            element.WriteMeasurement(&surface, intensity ? &*intensity : noIntensity, nullptr);
            return element.GetStatus();
        };
    }

    static Write OnFrames(FrameBuffer given) {
        // std::function copies what it holds, so the frames sit behind a shared pointer: a copied
        // Write, such as the one inside OnFullDisk, then shares them.
        auto frames = std::make_shared<const FrameBuffer>(std::move(given));
        return [=](DataFiler& filer) {
            MeasurementElement& element = NewMeasurement(filer);
            element.WriteMeasurement(nullptr, frames.get(), nullptr);
            return element.GetStatus();
        };
    }

    /// Each map is given when it is not empty.
    static Write OnAcquisition(FrameBuffer givenFrames, IntMatrix2D peakFrame = {}, IntMatrix2D contrast = {}) {
        auto frames = std::make_shared<const FrameBuffer>(std::move(givenFrames));
        return [=](DataFiler& filer) {
            AcquisitionElement& element = NewAcquisition(filer);
            const auto given = [](const IntMatrix2D& map) { return map.IsEmpty() ? nullptr : &map; };
            // A stack without frames counts as not given, as an empty map does, so `{}` leaves an
            // item out of the write.
            element.WriteAcquisition({.frameBuffer = frames->GetNumberOfFrames() > 0 ? frames.get() : nullptr,
                                      .peakFrame = given(peakFrame),
                                      .contrast = given(contrast)});
            return element.GetStatus();
        };
    }

    /// The elements of a file and the items of each, or nothing for a file that does not open.
    static std::vector<std::vector<std::string>> Holdings(const std::string& format, const Path& path) {
        const auto filer = NewFiler(format);
        filer->Open(path.wstring(), DataFiler::ReadOnly);
        std::vector<std::vector<std::string>> holdings;
        for (int index = 0; DataElement* const element = filer->GetElement(index); ++index) {
            // Added before the items are looked up, so that an element without data still counts:
            // a file with one such element gives {{}}, a file with no element gives {}.
            std::vector<std::string>& items = holdings.emplace_back();
            for (const char* item : {"Surface", "Intensity", "FrameBuffer", "Peak Frame", "Contrast"}) {
                if (element->GetDataType(item) != ElementDataType::Missing) items.emplace_back(item);
            }
        }
        // Closed here, since the next row creates the same paths again and a Create is refused
        // while a reader has the file open.
        filer->Close();
        return holdings;
    }

    static Write OnFullDisk(Write write) {
        return [=](DataFiler& filer) {
            // The limit holds only while `write` runs. The filer has been created before it and is
            // closed after it, so the failure falls in the write itself.
            const DiskLimit limit(0);
            return write(filer);
        };
    }
};

TEST_F(RefusedWrites, LeaveInEachFormatWhatAnElementWithoutDataLeaves) {
    const StackTraceUtil::Silence silence;
    const DoubleMatrix2D surface = PlainSurface();
    DoubleMatrix2D withoutWavelength = PlainSurface();
    withoutWavelength.GetZUnitManager().SetConverter(new HeightConverter(Unit::Meters));
    const Write height = OnSurface(WithMinusInfinity());
    // Beyond the origins that the fixed headers hold.
    const Write origin = OnSurface(SampleSurface(1e-9, 0, {40000, 0, 3, 2}));
    // The map reaches 65535, the intensity that the classic and ASCII formats refuse, where row +
    // column is 5; at 4 it holds 65534, which they take.
    const Write intensity =
        OnSurface(surface, MakeIntMatrix(surface, [](int row, int column) { return row + column + 65530; }));
    const Write pixel = OnFrames(WithPixelAboveTop(10));
    const Write fullDisk = OnFullDisk(OnSurface(surface));
    const IntMatrix2D ones = MakeIntMatrix(sampleWindow, [](int, int) { return 1.0; });
    // Row 1 has no data and the other rows hold ones. A contrast has no code for a point without
    // data, so that row alone gets the write refused.
    const IntMatrix2D contrastWithoutData =
        MakeIntMatrix(sampleWindow, [](int row, int) { return row == 1 ? std::nullopt : std::optional(1.0); });

    const struct {
        const char* format;
        const char* kind;
        Write write;
        // Has to match the builder of `write`, true for OnAcquisition, because it picks the kind
        // of element that the file for comparison gets.
        bool acquisition = false;
    } refusals[] = {
        {"Legacy", "a height", height},
        {"Legacy", "an intensity", intensity},
        {"Legacy", "a pixel", pixel},
        {"Legacy", "an origin", origin},
        {"Legacy", "a full disk at a surface", fullDisk},
        {"Legacy", "a full disk at frames", OnFullDisk(OnFrames(SampleFrames(10)))},
        {"Legacy", "a contrast without data", OnAcquisition({}, {}, contrastWithoutData), true},
        {"Legacy", "a pixel", OnAcquisition(WithPixelAboveTop(14)), true},
        {"Legacy", "maps over two windows",
         OnAcquisition({}, ones, MakeIntMatrix({0, 0, 2, 2}, [](int, int) { return 1.0; })), true},
        {"Legacy", "a full disk at frames", OnFullDisk(OnAcquisition(SampleFrames(14))), true},
        {"AdePhaseShift", "a height", height},
        {"AdePhaseShift", "no wavelength", OnSurface(withoutWavelength)},
        {"AdePhaseShift", "a full disk", fullDisk},
        {"XYZ", "a height", height},
        {"XYZ", "an origin", origin},
        {"XYZ", "a full disk", fullDisk},
        {"Ascii", "a height", height},
        {"Ascii", "an intensity", intensity},
        {"Ascii", "a pixel", pixel},
        {"Ascii", "a full disk", fullDisk},
        {"SDF", "a height", height},
        {"SDF", "a full disk", fullDisk},
        {"CodeV", "a height", height},
        {"CodeV", "no wavelength", OnSurface(withoutWavelength)},
        {"CodeV", "a full disk", fullDisk},
        {"HDF5", "a height", height},
    };
    for (const auto& [format, kind, write, acquisition] : refusals) {
        SCOPED_TRACE(format + " "s + (acquisition ? "acquisition, " : "") + kind);
        const Path empty = Scratch("empty");
        {
            const auto filer = Open(format, empty, DataFiler::Create);
            // This element gets no write, and its file is what the refusal is compared with. The
            // casts give both branches the type void, as the two calls answer references to
            // different classes.
            acquisition ? static_cast<void>(NewAcquisition(*filer)) : static_cast<void>(NewMeasurement(*filer));
            Close(*filer);
        }
        const Path refused = Scratch("refused");
        {
            const auto filer = Open(format, refused, DataFiler::Create);
            EXPECT_TRUE(write(*filer).IsFailure());
            Close(*filer);
        }
        // The container's library may keep the space of what it gave up, so its file is compared by what it holds.
        if (std::string_view(format) != "HDF5") {
            EXPECT_EQ(file_size(refused), file_size(empty));
        }
        EXPECT_EQ(Holdings(format, refused), Holdings(format, empty));
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
