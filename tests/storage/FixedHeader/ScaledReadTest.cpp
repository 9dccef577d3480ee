// Heights that a file holds as finite numbers but that overflow once they are scaled.

#include <cmath>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using ScaledRead = StorageTest;

// An empty matrix whose heights are asked for in the given unit. The read under test has to fill
// it and convert to that unit.
DoubleMatrix2D HeightsIn(Unit unit) {
    DoubleMatrix2D surface;
    surface.GetZUnitManager().SetConverter(new HeightConverter(unit));
    return surface;
}

// The mark for points without data is itself a finite double, so such points pass here.
bool AllFinite(const DoubleMatrix2D& surface) {
    return std::ranges::all_of(surface.Values(), [](double value) { return std::isfinite(value); });
}

// Skips the points without data, because their mark is the largest double and would win over every
// real height. Gives 0 if no point has data.
double LargestHeight(const DoubleMatrix2D& surface) {
    double largest = 0;
    for (const double value : surface.Values()) {
        if (surface.IsDataValid(value)) largest = std::max(largest, std::abs(value));
    }
    return largest;
}

// Every case edits a copy of a sample so that one height is out of range. Code 35 stands for a
// height that is already too large under the file's own scale: 1e10 at a Zscale of 1e300 is 1e310,
// whatever unit is asked for. Code 20 stands for one that only the unit pushes over: 1e306 at a
// Zscale of 1 fits in metres, but is 1e315 in nanometres.
TEST_F(ScaledRead, AHeightThatOverflowsFailsTheReadAndSaysWhetherTheFileOrTheUnitIsToBlame) {
    constexpr const char* byFile = "A value of Surface is no finite number under the file's own scale";
    constexpr const char* byNanometers = "A value of Surface is too large to be given in NanoMeters";
    const struct {
        const char* format;
        const char* sample;
        std::vector<std::pair<std::string, std::string>> edits;
        Unit unit;
        int code;
        const char* message;
        /// For an overflow that only the unit causes: one in which the same read succeeds.
        std::optional<Unit> fits;
    } cases[] = {
        {"SDF",
         "sdf.txt",
         {{"Zscale = 1e-09", "Zscale = 1e300"}, {"\n62.5 ", "\n1e10 "}},
         Unit::Meters,
         35,
         byFile,
         {}},
        {"SDF",
         "sdf.txt",
         {{"Zscale = 1e-09", "Zscale = 1e300"}, {"*\n-62.5 ", "*\n-1e10 "}},
         Unit::NanoMeters,
         35,
         byFile,
         {}},
        {"SDF",
         "sdf.txt",
         {{"Zscale = 1e-09", "Zscale = 1"}, {"\n62.5 ", "\n1e306 "}},
         Unit::NanoMeters,
         20,
         byNanometers,
         Unit::Meters},
        {"CodeV", "codev.txt", {{"ssz 4000", "ssz 1e-308"}, {"     500", " 9999999"}}, Unit::Meters, 35, byFile, {}},
        {"CodeV", "codev.txt", {{"ssz 4000", "ssz 1e-308"}, {"    -537", " -999999"}}, Unit::Waves, 35, byFile, {}},
        {"CodeV",
         "codev.txt",
         {{"ssz 4000", "ssz 1e-299"}, {"     500", " 9999999"}},
         Unit::NanoMeters,
         20,
         byNanometers,
         Unit::Meters},
        // The host marks points without data with the largest double, so a height must not become it either. The
        // second height is the largest double in nanometres, by the converters' factor of 999999999.9999999.
        {"SDF",
         "sdf.txt",
         {{"Zscale = 1e-09", "Zscale = 1"}, {"\n62.5 ", "\n1.7976931348623157e308 "}},
         Unit::Meters,
         35,
         byFile,
         {}},
        {"SDF",
         "sdf.txt",
         {{"Zscale = 1e-09", "Zscale = 1"}, {"\n62.5 ", "\n1.797693134862316e299 "}},
         Unit::NanoMeters,
         20,
         byNanometers,
         Unit::Meters},
        {"XYZ", "xyz.txt", {{"5 3 -0.05", "5 3 1.7976931348623157e308"}}, Unit::MicroMeters, 35, byFile, {}},
        {"XYZ", "xyz.txt", {{"5 3 -0.05", "5 3 1e308"}}, Unit::NanoMeters, 20, byNanometers, Unit::MicroMeters},
        {"XYZ", "xyz.txt", {{"6 3 -0.0537", "6 3 -1e308"}}, Unit::NanoMeters, 20, byNanometers, Unit::Meters},
    };
    for (const auto& test : cases) {
        // Several cases share a format, so the text of the last edit tells them apart in a failure
        // message.
        SCOPED_TRACE(test.format + (" " + test.edits.back().second));
        const Path path = CopyOfSample(test.sample);
        for (const auto& [from, to] : test.edits) ReplaceText(path, from, to);
        const auto filer = Open(test.format, path);
        MeasurementElement& element = MeasurementOf(*filer);

        DoubleMatrix2D surface = HeightsIn(test.unit);
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(Failed(element, test.code, test.message));
        // Not the file's numbers under the requested unit's name.
        EXPECT_TRUE(std::ranges::all_of(surface.Values(), [&](double value) { return value == surface.NoData(); }));
        // Where the file's own scale overflows there is no unit to fall back on, so those cases
        // end here.
        if (!test.fits) continue;

        // The same element is read once more, so the failed read must not have left it unusable
        // for another unit.
        DoubleMatrix2D fitting = HeightsIn(*test.fits);
        element.ReadSurface(fitting, nullptr);
        EXPECT_TRUE(Succeeded(element));
        EXPECT_TRUE(AllFinite(fitting));
        // Shows that the edited height itself came through, such as the one of about 1.8e299 in
        // metres, and was not dropped as a point without data.
        EXPECT_GT(LargestHeight(fitting), 1e290);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
