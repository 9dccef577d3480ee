/*
 * Checks that surfaces keep their values when they pass between formats, units, locales, time
 * zones and threads. Most tests run once per entry of `formats`: they write a surface to a scratch
 * path, read it back with a new filer and compare within what the format can hold. The locale test
 * changes state of the whole process, so its reference file has to be written before the change.
 * The thread test shares one constant surface, while each thread has its own filers and its own
 * scratch file.
 */
#include <clocale>
#include <future>
#include <latch>
#include <locale>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {

// GoogleTest joins this with the tests of the suite from other units of the same program, such as
// those in BadLuckTest.cpp, which has no instantiation of its own.
INSTANTIATE_TEST_SUITE_P(, EveryFormat, testing::ValuesIn(formats), testing::PrintToStringParamName());

namespace {

TEST_P(EveryFormat, ASurfaceFromItCanBeWrittenToEveryOther) {
    DoubleMatrix2D surface = ReadSurface(format, SamplePath(GetParam().sample));
    for (const Format& target : formats) {
        // A fresh copy for each target, so that a hole filled for one format is still a hole for
        // the next. The result is compared with this copy, not with `surface`.
        DoubleMatrix2D written = surface;
        if (!target.holdsHoles) written[1][2] = 0.0;
        WriteSurface(target.name, Scratch(), written);
        EXPECT_TRUE(WithinStep(target, ReadSurface(target.name, Scratch()), written)) << target.name;
    }
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_P(EveryFormat, HeightsKeepTheirMeaningInWhateverUnitTheyAreHeld) {
    const DoubleMatrix2D inMeters = PlainSurface();
    const auto classic = Open("Legacy", SamplePath("classic-1.bin"));
    std::vector<UnitManager> units = {*MeasurementOf(*classic).GetSurfaceZConverter()};
    for (const Unit::Value unit : {Unit::NanoMeters, Unit::Waves, Unit::Fringes}) {
        units.emplace_back(new HeightConverter(unit, sampleWavelength * 0.987654321, 0.5, 1.0123456789));
    }
    for (const UnitManager& unit : units) {
        DoubleMatrix2D written = inMeters;
        // The values are scaled along with the change of unit, so the heights stay the same: 1e-7
        // m is held as 100 in nanometres. The read must give metres again.
        written.TimesEquals(unit.GetSlopeToBaseUnit(Unit::Meters));
        written.GetZUnitManager() = unit;
        WriteSurface(format, Scratch(), written);
        Format limits = GetParam();
        // Leaves room for the rounding of the conversion there and back, a few units in the last
        // place of a double.
        limits.relativeStep += 1e-15;
        EXPECT_TRUE(WithinStep(limits, ReadSurface(format, Scratch()), inMeters))
            << Unit::GetUnitDescription(unit.GetConverter()->GetUnit());
    }
}

TEST_P(EveryFormat, AHeightOfMinusInfinityIsRefused) {
    // No format can hold it, and the reads give no value that is no finite number.
    DoubleMatrix2D surface = PlainSurface();
    surface[1][2] = -std::numeric_limits<double>::infinity();
    const auto filer = Open(format, Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::WriteFailed));
    filer->Close();
}

TEST_P(EveryFormat, LocaleTimeZoneAndPathChangeNothing) {
    const DoubleMatrix2D surface = PlainSurface();
    const auto write = [&](const Path& path) {
        const auto filer = Open(format, path, DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        // Two formats stamp a new file with the local time.
        const TimeStampRecord noon{1247572800 + timezone};
        // `timezone` holds the seconds west of UTC, so the stamp shows the same wall-clock time in
        // each zone. For Tokyo it is -32400, which makes the stamp 1247540400. Without this the
        // files could not be compared byte by byte.
        for (const char* name : {"createDate", "modDate"}) element.GetAttributes()->SetAttribute(name, noon);
        for (const char* name : {"time", "date"}) element.GetAttributes()->SetAttribute(name, "fixed");
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        Close(*filer);
    };
    const TimeZone utc("UTC");
    write(Scratch());
    const DoubleMatrix2D sample = ReadSurface(format, SamplePath(GetParam().sample));

    // The C library looks at `LOCPATH` when it loads a locale, so this must come before
    // `setlocale`.
    setenv("LOCPATH", LOCALE_DIRECTORY, 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // C++ streams follow the global `std::locale`, so the comma of the C locale alone would not
    // reach them. With this facet a stream prints 1234.5 as "1,234,5".
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale::global(std::locale(std::locale::classic(), new Comma));
    // Neither zone has daylight saving time, which `timezone` would leave out.
    for (const char* name : {"Asia/Tokyo", "America/Phoenix"}) {
        const TimeZone zone(name);
        const Path path = Scratch("Zürich µ 測定");
        write(path);
        EXPECT_TRUE(SameValues(ReadSurface(format, path), ReadSurface(format, Scratch())));
        EXPECT_TRUE(SameValues(ReadSurface(format, SamplePath(GetParam().sample)), sample));
        // The container's names are random.
        EXPECT_TRUE(format == "HDF5" || ReadBytes(path) == ReadBytes(Scratch())) << name;
    }
    std::locale::global(std::locale::classic());
}

class Threads : public StorageTest {
protected:
    // Threads 0 and 1 start at entry 1 of `formats`, threads 2 and 3 at entry 2, and each moves on
    // by one per round, wrapping past the end. Entry 0 is never used. The thread's number names
    // its file, so no two threads write to the same path.
    void UseEveryFixedHeaderFormat(const DoubleMatrix2D& shared, std::size_t thread) const {
        for (std::size_t round = 0; round < 24; ++round) {
            // Neighbours start on the same format, so that its first use is contended.
            const Format& format = formats.at(1 + (thread / 2 + round) % (formats.size() - 1));
            const Path path = Scratch(std::to_string(thread));
            WriteSurface(format.name, path, shared);
            EXPECT_TRUE(SameValues(ReadSurface(format.name, path), shared, 1e-9));

            const auto filer = Open(format.name, SamplePath(format.sample));
            DataContext context;
            filer->GetDataContext(context);
            EXPECT_TRUE(Succeeded(*filer));
            EXPECT_TRUE(AcquisitionOf(*Open("Legacy", SamplePath("swli-4.bin"))).HasMaskData());
        }
    }
};

TEST_F(Threads, EachUsesFilersOfItsOwnFromTheFirstCall) {
    constexpr std::size_t count = 8;
    const DoubleMatrix2D shared = SampleSurface(1e-9, 0, {0, 0, 7, 6}, false);
    std::latch start(count);
    std::vector<std::future<void>> threads;
    for (std::size_t thread = 0; thread < count; ++thread) {
        // `std::launch::async` is required: a deferred task would first run inside `get` and wait
        // at the latch for arrivals that never come. `thread` is captured by value because the
        // loop goes on changing it.
        threads.push_back(std::async(std::launch::async, [&, thread] {
            start.arrive_and_wait();
            UseEveryFixedHeaderFormat(shared, thread);
        }));
    }
    // `get` also rethrows what a thread threw, so an exception there fails the test.
    for (std::future<void>& thread : threads) thread.get();
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
