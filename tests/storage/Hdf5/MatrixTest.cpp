/*
 * Writes matrices through a data element and reads them back, checking values, units, windows,
 * no-data marks and the status that a refusal leaves. Where the module itself would not write the
 * content needed, a test closes the container, edits the file through the HDF5 library or as raw
 * bytes, and opens it again. After a refusal the tests look for leftovers too: in the target
 * matrix, in the stored item and in the file as a whole. Once a container has been closed, its
 * element is fetched anew, since the fixture's reference belongs to the first session.
 */
#include <regex>

#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::ElementsAre;

class Hdf5Matrix : public ContainerTest {
protected:
    // Declared before the element, because members are initialised in this order and the element
    // is made from the filer.
    Filer filer_ = CreateToUpdate();
    DataElement& element_ = NewMeasurement(*filer_);
};

// Gives a matrix of one row. With no values it has no columns and serves as a read target that
// only carries the wanted Z unit.
IntMatrix2D RowOf(const std::vector<int>& values, std::unique_ptr<UnitConverter> z) {
    IntMatrix2D matrix(0, 0, static_cast<int>(values.size()), 1);
    std::ranges::copy(values, matrix[0]);
    matrix.GetZUnitManager().SetConverter(std::move(z));
    return matrix;
}

/// Holds heights in quarters of a fringe.
struct QuarterFringes : HeightConverter {
    QuarterFringes() : HeightConverter(Unit::Fringes, 8e-7) {}
    // Without this override a clone would be of the base type and lose the factor of four.
    std::unique_ptr<UnitConverter> Clone() const override { return std::make_unique<QuarterFringes>(); }
    // The slope counts units per metre. A fringe is half the wavelength of 8e-7, so there are
    // 2.5e6 fringes and 1e7 quarters to a metre, and a value of 1 means 1e-7 m.
    double GetSlopeToBaseUnit(const Unit& unit) const override { return 4 * HeightConverter::GetSlopeToBaseUnit(unit); }
};

TEST_F(Hdf5Matrix, WindowsAcrossChunksAndBatches) {
    // A window gives its first row, first column, width and height. This one holds rows -7 to 692
    // and columns 20 to 919.
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, {-7, 20, 900, 700});
    element_.WriteDoubleMatrix("Surface", surface);
    DoubleMatrix2D read;
    // The name differs in case from the one written, and still finds the item.
    element_.ReadDoubleMatrix("surface", read, nullptr);
    EXPECT_TRUE(SameValues(read, surface));
    // The first window lies inside the surface, 3 columns by 550 rows. The second reaches beyond
    // the upper left corner, which leaves rows -7 to -1 and columns 20 to 29. The third starts at
    // the last column, three rows from the end, and its end does not fit an int, so clipping must
    // not add origin and size as ints.
    for (const Window2D& window : {Window2D(100, 25, 3, 550), {-100, -100, 130, 100}, {690, 919, INT_MAX, INT_MAX}}) {
        element_.ReadDoubleMatrix("Surface", read, &window);
        EXPECT_TRUE(SameValues(read, surface, 0, &window));
    }
    // Row 693 is the first one past the surface, so nothing overlaps and the read is refused
    // instead of giving an empty matrix.
    const Window2D outside(693, 20, 5, 5);
    element_.ReadDoubleMatrix("Surface", read, &outside);
    EXPECT_EQ(Code(element_), 12);
}

TEST_F(Hdf5Matrix, RefusalsOfARead) {
    element_.WriteIntMatrix("Map", SampleIntensity());
    DoubleMatrix2D doubles;
    element_.ReadDoubleMatrix("Other", doubles, nullptr);
    EXPECT_TRUE(Failed(element_, 10, "Other"));
    // Asking for a converter of a missing item gives null and does not reset the status of the
    // failed read before it.
    EXPECT_EQ(element_.GetXConverter("Other"), nullptr);
    EXPECT_EQ(Code(element_), 10) << "the status stays";
    element_.ReadDoubleMatrix("Map", doubles, nullptr);
    EXPECT_TRUE(Failed(element_, 11, "Map"));

    // Counts cannot be turned into angles. The sample's lateral scale is not zero, so the zero
    // found below in the target's X converter shows that a refused read has not replaced it.
    IntMatrix2D angles = RowOf({1}, std::make_unique<AngleConverter>());
    element_.ReadIntMatrix("Map", angles, nullptr);
    EXPECT_TRUE(Failed(element_, 20, "Z unit converter"));
    EXPECT_EQ(angles.GetXUnitManager().GetConverter()->GetParameter(0), 0.0);
    // A target without a converter is an error of the caller, and is thrown instead of being put
    // in the status.
    angles.GetYUnitManager() = {};
    EXPECT_THROW(element_.ReadIntMatrix("Map", angles, nullptr), std::invalid_argument);

    // Reopened without a mode, the container refuses writes. One opened with Create refuses reads,
    // each with a code of its own.
    Reopen(*filer_);
    MeasurementOf(*filer_).WriteIntMatrix("Map", SampleIntensity());
    EXPECT_EQ(Code(MeasurementOf(*filer_)), 4);
    Reopen(*filer_, DataFiler::Create);
    DataElement& writeOnly = NewMeasurement(*filer_);
    writeOnly.ReadDoubleMatrix("Map", doubles, nullptr);
    EXPECT_EQ(Code(writeOnly), 3);
}

TEST_F(Hdf5Matrix, IntegersAreScaledOneByOneAndNeverClamped) {
    const int noData = IntMatrix2D().NoData();
    // Values are cut towards zero: 2500 micrometres are 2.5 mm and read as 2, and -7999 read as
    // -7. The no-data value passes through unscaled.
    element_.WriteIntMatrix(
        "Map", RowOf({2500, -7999, 3'000'000, noData}, std::make_unique<LinearConverter>(Unit::MicroMeters)));
    IntMatrix2D read = RowOf({}, std::make_unique<LinearConverter>(Unit::MilliMeters));
    element_.ReadIntMatrix("Map", read, nullptr);
    EXPECT_THAT(std::vector(read[0], read[0] + 4), ElementsAre(2, -7, 3000, noData));

    // 3,000,000 micrometres are 3e9 nanometres, above the largest int of 2,147,483,647, so the
    // whole read fails.
    read = RowOf({}, std::make_unique<LinearConverter>(Unit::NanoMeters));
    element_.ReadIntMatrix("Map", read, nullptr);
    EXPECT_EQ(Code(element_), 20);
}

TEST_F(Hdf5Matrix, ValuesInFractionsOfTheirUnitKeepTheirHeights) {
    DoubleMatrix2D surface = SampleSurface(1);
    surface.GetZUnitManager().SetConverter(std::make_unique<QuarterFringes>());
    element_.WriteDoubleMatrix("Surface", surface);
    DoubleMatrix2D meters;
    element_.ReadDoubleMatrix("Surface", meters, nullptr);
    EXPECT_TRUE(SameValues(meters, SampleSurface(1e-7), 1e-18));

    // Six quarters are 1.5 fringes, or 6e-7 m, which a number with a unit can keep. In the integer
    // map below, 8 quarters make 2 whole fringes but 6 do not, so the write is refused.
    element_.GetAttributes()->SetAttribute("Height", UnitNumber(6, std::make_unique<QuarterFringes>()));
    element_.WriteIntMatrix("Map", RowOf({8, 6}, std::make_unique<QuarterFringes>()));
    EXPECT_EQ(Code(element_), 20) << "one and a half fringes are no integer";
    Reopen(*filer_);
    UnitNumber height;
    MeasurementOf(*filer_).GetAttributes()->GetAttribute("Height", height);
    EXPECT_DOUBLE_EQ(height.GetValue(Unit::Meters), 6e-7);
}

TEST_F(Hdf5Matrix, AHeightThatOverflowsOnTheWayToTheRequestedUnitFailsTheRead) {
    const auto row = [](std::vector<double> values, std::unique_ptr<UnitConverter> z) {
        DoubleMatrix2D matrix(0, 0, static_cast<int>(values.size()), 1);
        std::ranges::copy(values, matrix[0]);
        matrix.GetZUnitManager().SetConverter(std::move(z));
        return matrix;
    };
    // The first item overflows only in the requested unit: 1e305 m would be 1e314 nm, beyond the
    // largest double of about 1.8e308. The second overflows on the file's own scale, as 1e20 waves
    // of 1e290 m are 1e310 m. The two have different codes, because another unit helps in the
    // first case, while the second height has no finite value in metres at all.
    const struct {
        const char* item;
        DoubleMatrix2D stored;
        Unit unit;
        int code;
        const char* message;
        /// A unit in which the same item reads, and its value.
        Unit fits;
        double value;
    } cases[] = {
        {"Near", row({-2, 1e305}, std::make_unique<HeightConverter>()), Unit::NanoMeters, 20,
         "A value of Near is too large to be given in NanoMeters", Unit::Meters, 1e305},
        {"Far", row({1e20}, std::make_unique<HeightConverter>(Unit::Waves, 1e290)), Unit::Meters, 35,
         "A value of Far is no finite number under the file's own scale", Unit::Waves, 1e20},
    };
    // Each item is read twice, first in the unit that fails and then in one that fits, which shows
    // that the stored item itself is intact.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.item);
        element_.WriteDoubleMatrix(test.item, test.stored);
        ASSERT_TRUE(Succeeded(element_));
        DoubleMatrix2D read;
        read.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(test.unit));
        element_.ReadDoubleMatrix(test.item, read, nullptr);
        EXPECT_TRUE(Failed(element_, test.code, test.message));
        // Not the stored numbers under the requested unit's name.
        EXPECT_TRUE(std::ranges::all_of(read.Values(), [&](double value) { return value == read.NoData(); }));

        DoubleMatrix2D fitting;
        fitting.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(test.fits));
        element_.ReadDoubleMatrix(test.item, fitting, nullptr);
        EXPECT_TRUE(Succeeded(element_));
        EXPECT_DOUBLE_EQ(fitting[0][fitting.Width() - 1], test.value);
    }

    // The module writes no -inf, so only damage puts one in a container.
    element_.WriteDoubleMatrix("Low", row({1, 0}, std::make_unique<HeightConverter>()));
    Close(*filer_);
    // The edit runs between Close and Reopen, so that the filer and the HDF5 calls do not hold the
    // file at the same time.
    Edit([](StoredFile& file) {
        const std::array values = {1.0, -std::numeric_limits<double>::infinity()};
        const hid_t dataSet = file.Own(H5Dopen2(file.Id(), file.Item("Low").c_str(), H5P_DEFAULT));
        EXPECT_GE(H5Dwrite(dataSet, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    });
    Reopen(*filer_, DataFiler::ReadWrite);
    DoubleMatrix2D low;
    MeasurementOf(*filer_).ReadDoubleMatrix("Low", low, nullptr);
    EXPECT_TRUE(Failed(MeasurementOf(*filer_), 35, "A value of Low is no finite number under the file's own scale"));
    // No infinity may reach the caller, even though the read has failed.
    EXPECT_TRUE(std::ranges::all_of(low.Values(), [](double value) { return std::isfinite(value); }));

    // What the host counts as no data is given as the matrix's own no-data value.
    DataElement& element = MeasurementOf(*filer_);
    element.WriteDoubleMatrix("Holes", row({INFINITY, NAN, 1}, std::make_unique<HeightConverter>()));
    DoubleMatrix2D read;
    element.ReadDoubleMatrix("Holes", read, nullptr);
    EXPECT_TRUE(Succeeded(element));
    EXPECT_THAT(std::vector(read[0], read[0] + 3), ElementsAre(read.NoData(), read.NoData(), 1));
}

/// Holds heights in fourths of their unit's size, so that they are stored four times as large.
struct FourTimesSmaller : HeightConverter {
    FourTimesSmaller() : HeightConverter(Unit::Fringes, 8e-7) {}
    std::unique_ptr<UnitConverter> Clone() const override { return std::make_unique<FourTimesSmaller>(); }
    // Halves twice what the base gives, so there are 625,000 units to a metre. A value v is stored
    // as 4v fringes, which turns the negative of the largest double into -inf.
    double GetSlopeToBaseUnit(const Unit& unit) const override { return HeightConverter::GetSlopeToBaseUnit(unit) / 4; }
};

TEST_F(Hdf5Matrix, AHeightThatWouldBeStoredAsNoDataIsRefusedAndLeavesNoTrace) {
    // A height that cannot be stored, at the first, a middle or the last batch of a write, stored as it is or scaled.
    struct Cell {
        int row;
        int column;
    };
    // Rows and columns count from zero within the matrix. At 520 rows the second batch has only
    // rows 512 to 519. At 2100 rows there are five batches, with row 1000 in the second and row
    // 2099 in the fifth.
    const auto surfaceWith = [](Cell at, double value, std::unique_ptr<UnitConverter> z, int height = 520) {
        DoubleMatrix2D surface = SampleSurface(1e-9, 0, {0, 0, 1024, height});
        surface[at.row][at.column] = value;
        surface.GetZUnitManager().SetConverter(std::move(z));
        return surface;
    };
    constexpr Cell last{519, 1023};
    constexpr double largest = std::numeric_limits<double>::max();
    const struct {
        const char* label;
        DoubleMatrix2D surface;
    } cases[] = {
        // Batches of 512 rows: the first, the last of two, and a middle one and the last of five.
        {"-inf in the first batch", surfaceWith({3, 5}, -INFINITY, std::make_unique<HeightConverter>())},
        {"-inf in the last batch", surfaceWith(last, -INFINITY, std::make_unique<HeightConverter>())},
        {"-inf in a middle batch of many",
         surfaceWith({1000, 17}, -INFINITY, std::make_unique<HeightConverter>(), 2100)},
        {"-inf in the last of many batches",
         surfaceWith({2099, 1023}, -INFINITY, std::make_unique<HeightConverter>(), 2100)},
        {"-inf in a small surface", surfaceWith({3, 5}, -INFINITY, std::make_unique<HeightConverter>(), 8)},
        {"-inf once scaled, in the first batch", surfaceWith({0, 0}, -largest, std::make_unique<FourTimesSmaller>())},
        {"-inf once scaled, in the last batch", surfaceWith(last, -largest, std::make_unique<FourTimesSmaller>())},
        {"-inf once scaled, in a middle batch of many",
         surfaceWith({1000, 17}, -largest, std::make_unique<FourTimesSmaller>(), 2100)},
        {"-inf once scaled, in the last of many batches",
         surfaceWith({2099, 1023}, -largest, std::make_unique<FourTimesSmaller>(), 2100)},
        {"the largest double once scaled", surfaceWith(last, largest / 4, std::make_unique<FourTimesSmaller>())},
    };
    // This item is written before the refusals and serves both as the target of the refused
    // rewrites and as the content that has to survive them.
    const DoubleMatrix2D stored = surfaceWith(last, 1e-6, std::make_unique<HeightConverter>());
    element_.WriteDoubleMatrix("Stored", stored);
    ASSERT_TRUE(Succeeded(element_));
    Close(*filer_);
    // The groups in full, and the rows of the table in any order, which each session may choose anew.
    const auto contents = [&] {
        const std::string table = Dump("-d /MetaData");
        const std::regex row(R"(\{ "[^"]*", "[^"]*", "[^"]*" \})");
        std::vector<std::string> rows(std::sregex_token_iterator(table.begin(), table.end(), row), {});
        std::ranges::sort(rows);
        return std::pair(Dump("-g /Data -g /Attributes"), rows);
    };
    const auto before = contents();
    // Makes sure that the expression matched the rows of the table. Two empty lists would compare
    // equal and hide a change.
    ASSERT_EQ(before.second.size(), 10U);
    Reopen(*filer_, DataFiler::ReadWrite);
    DataElement& element = MeasurementOf(*filer_);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        // Here the item does not exist yet, so a refusal must also take back whatever was made for
        // it.
        element.WriteDoubleMatrix("Surface", test.surface);
        EXPECT_TRUE(Failed(element, 39, "A value with data has no finite value in the converter's base unit"));
        EXPECT_FALSE(element.HasData("Surface"));
        // A rewrite is refused before it has changed a value.
        if (test.surface.Height() != stored.Height()) continue;
        element.WriteDoubleMatrix("Stored", test.surface);
        EXPECT_EQ(Code(element), 39);
        // For a bad value in the last batch this shows that the first batch was not written before
        // the check had seen all rows.
        DoubleMatrix2D read;
        element.ReadDoubleMatrix("Stored", read, nullptr);
        EXPECT_TRUE(SameValues(read, stored));
    }
    Close(*filer_);
    EXPECT_EQ(contents(), before) << "no dataset, node or value of a refused write is left";
    Reopen(*filer_, DataFiler::ReadWrite);
    DataElement& reopened = MeasurementOf(*filer_);
    // An eighth of the largest double is stored as half of it, which is neither infinite nor the
    // no-data value. The refusals above therefore depend on the stored result and not on the mere
    // size of a height.
    reopened.WriteDoubleMatrix("Half", surfaceWith(last, largest / 8, std::make_unique<FourTimesSmaller>()));
    EXPECT_TRUE(Succeeded(reopened)) << "half the largest double is a height";
}

TEST_F(Hdf5Matrix, TheLargestDoubleIsNoHeightThatAReadGives) {
    const auto row = [](std::vector<double> values) {
        DoubleMatrix2D matrix(0, 0, static_cast<int>(values.size()), 1);
        std::ranges::copy(values, matrix[0]);
        matrix.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>());
        return matrix;
    };
    constexpr double largest = std::numeric_limits<double>::max();
    // In metres, this height is the largest double in nanometres, by the converters' factor of 999999999.9999999.
    constexpr double inNanometers = 1.797693134862316e299;
    element_.WriteDoubleMatrix("Large", row({1, inNanometers}));
    // The 2 is only a placeholder, which the edit below replaces with the largest double.
    element_.WriteDoubleMatrix("Marked", row({1, 2}));
    Close(*filer_);
    Edit([&](StoredFile& file) {
        // Another writer that marks no data with +inf holds the largest double as a height.
        const std::array values = {1.0, largest};
        const hid_t dataSet = file.Own(H5Dopen2(file.Id(), file.Item("Marked").c_str(), H5P_DEFAULT));
        EXPECT_GE(H5Dwrite(dataSet, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
        const double infinity = INFINITY;
        file.SetAttribute(file.Item("Marked"), "No Data", H5T_NATIVE_DOUBLE, &infinity);
    });
    Reopen(*filer_);
    DataElement& element = MeasurementOf(*filer_);
    DoubleMatrix2D read;
    element.ReadDoubleMatrix("Marked", read, nullptr);
    EXPECT_TRUE(Failed(element, 35, "A value of Marked is no finite number under the file's own scale"));
    EXPECT_TRUE(std::ranges::all_of(read.Values(), [&](double value) { return value == read.NoData(); }));

    read.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(Unit::NanoMeters));
    element.ReadDoubleMatrix("Large", read, nullptr);
    EXPECT_TRUE(Failed(element, 20, "A value of Large is too large to be given in NanoMeters"));
    // In metres no conversion takes place, so the same height comes back bit for bit.
    read.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(Unit::Meters));
    element.ReadDoubleMatrix("Large", read, nullptr);
    EXPECT_TRUE(Succeeded(element));
    EXPECT_EQ(read[0][1], inNanometers);
}

TEST_F(Hdf5Matrix, EachBatchOfALargeReadIsMarkedAndChecked) {
    // Seventeen batches of the read, each marked and checked right after it is read.
    const DoubleMatrix2D written = SampleSurface(1e-9, 0, {0, 0, 1024, 2100}, false);
    element_.WriteDoubleMatrix("Surface", written);
    Close(*filer_);
    // Another writer's heights at points of the first, a middle and the last batch, and its no-data code.
    const std::array<hsize_t, 6> points = {0, 0, 1000, 17, 2099, 1023};
    // Puts one value at the three points, sets the no-data code and reads the surface. The
    // container stays open so that the caller can check the status, and has to be closed before
    // the next call, which edits the file again.
    const auto store = [&](double value, double code) {
        Edit([&](StoredFile& file) {
            const hid_t dataSet = file.Own(H5Dopen2(file.Id(), file.Item("Surface").c_str(), H5P_DEFAULT));
            const hid_t space = file.Own(H5Dget_space(dataSet));
            EXPECT_GE(H5Sselect_elements(space, H5S_SELECT_SET, 3, points.data()), 0);
            const std::array values = {value, value, value};
            // The values lie in memory as a plain row of three, while the selection spreads them
            // over the dataset in the order of the points.
            EXPECT_GE(H5Dwrite(dataSet, H5T_NATIVE_DOUBLE, file.Space({3}), space, H5P_DEFAULT, values.data()), 0);
            file.SetAttribute(file.Item("Surface"), "No Data", H5T_NATIVE_DOUBLE, &code);
        });
        Reopen(*filer_);
        DoubleMatrix2D read;
        DataElement& element = MeasurementOf(*filer_);
        element.ReadDoubleMatrix("Surface", read, nullptr);
        return read;
    };

    const DoubleMatrix2D marked = store(INFINITY, INFINITY);
    ASSERT_TRUE(Succeeded(MeasurementOf(*filer_)));
    Close(*filer_);
    for (std::size_t point = 0; point < points.size(); point += 2) {
        const auto row = static_cast<int>(points[point]);
        const auto column = static_cast<int>(points[point + 1]);
        EXPECT_EQ(marked[row][column], marked.NoData()) << row << ", " << column;
        // The neighbour must be untouched. It is the one to the left, except in column 0, which
        // has none there.
        EXPECT_EQ(marked[row][column + (column == 0 ? 1 : -1)], written[row][column + (column == 0 ? 1 : -1)]);
    }

    // The code is +inf, so -inf does not count as missing data and is refused. Batches that were
    // fine on their own are then cleared as well.
    const DoubleMatrix2D refused = store(-INFINITY, INFINITY);
    EXPECT_TRUE(
        Failed(MeasurementOf(*filer_), 35, "A value of Surface is no finite number under the file's own scale"));
    EXPECT_TRUE(std::ranges::all_of(refused.Values(), [&](double value) { return value == refused.NoData(); }));
}

TEST_F(Hdf5Matrix, AReadThatFailsPartWayLeavesTheRowsBeforeMarkedAndTheRestWithoutData) {
    const DoubleMatrix2D written = SampleSurface(1e-9, 0, {0, 0, 1024, 2100}, false);
    IntMatrix2D map(0, 0, 1024, 2100);
    map.SetAll(3);
    // Compressed, so that damage to a chunk fails the read.
    filer_->ClearCompression();
    filer_->SetCompression("Deflate", "1");
    element_.WriteDoubleMatrix("Surface", written);
    element_.WriteIntMatrix("Map", map);
    Close(*filer_);
    // Another writer's code for points without data, at a point of the batch right before the last chunk, which is
    // then damaged in both items.
    constexpr std::array<hsize_t, 2> point = {2040, 7};
    // Addresses and sizes are collected while the file is open as HDF5, but the damage is done on
    // its raw bytes after the edit has ended. Otherwise the library could still write over it.
    std::vector<std::pair<haddr_t, hsize_t>> lastChunks;
    Edit([&](StoredFile& file) {
        for (const char* item : {"Surface", "Map"}) {
            const hid_t dataSet = file.Own(H5Dopen2(file.Id(), file.Item(item).c_str(), H5P_DEFAULT));
            hsize_t chunks = 0;
            ASSERT_GE(H5Dget_num_chunks(dataSet, file.Own(H5Dget_space(dataSet)), &chunks), 0);
            // With a single chunk there would be no rows before the damage to compare.
            ASSERT_GT(chunks, 1U);
            std::array<hsize_t, 2> offset{};
            unsigned filters = 0;
            // The reference is used up before the next item is added, which may move the vector's
            // elements.
            auto& [address, size] = lastChunks.emplace_back();
            ASSERT_GE(H5Dget_chunk_info(dataSet, file.Own(H5Dget_space(dataSet)), chunks - 1, offset.data(), &filters,
                                        &address, &size),
                      0);
        }
        const hid_t dataSet = file.Own(H5Dopen2(file.Id(), file.Item("Surface").c_str(), H5P_DEFAULT));
        const hid_t space = file.Own(H5Dget_space(dataSet));
        EXPECT_GE(H5Sselect_elements(space, H5S_SELECT_SET, 1, point.data()), 0);
        // One number serves as both the stored value and the no-data code. The heights of the
        // sample are scaled by 1e-9 and stay far below it, so this point alone is marked.
        const double code = 1.0;
        EXPECT_GE(H5Dwrite(dataSet, H5T_NATIVE_DOUBLE, file.Space({1}), space, H5P_DEFAULT, &code), 0);
        file.SetAttribute(file.Item("Surface"), "No Data", H5T_NATIVE_DOUBLE, &code);
    });
    std::string bytes = ReadBytes(Scratch());
    for (const auto& [address, size] : lastChunks)
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(address), size, '\xA5');
    WriteBytes(Scratch(), bytes);

    Reopen(*filer_);
    DoubleMatrix2D read;
    MeasurementOf(*filer_).ReadDoubleMatrix("Surface", read, nullptr);
    EXPECT_EQ(Code(MeasurementOf(*filer_)), StatusCode::ReadFailed);
    ASSERT_EQ(read.Height(), 2100);
    // The mark must be set although a later batch fails, which requires marking each batch right
    // after reading it. Marking at the end would leave the foreign code here as a height of 1.
    EXPECT_EQ(read[point[0]][point[1]], read.NoData());
    EXPECT_EQ(read[point[0]][point[1] + 1], written[point[0]][point[1] + 1]);
    EXPECT_EQ(read[0][0], written[0][0]);
    // The last row belongs to the damaged chunk, so it has to hold no data and not zeros or
    // whatever the buffer held before.
    EXPECT_TRUE(std::all_of(read[2099], read[2099] + 1024, [&](double value) { return value == read.NoData(); }));

    // An integer read fails in one call, which leaves no value that is known to be read.
    IntMatrix2D readMap;
    MeasurementOf(*filer_).ReadIntMatrix("Map", readMap, nullptr);
    EXPECT_EQ(Code(MeasurementOf(*filer_)), StatusCode::ReadFailed);
    ASSERT_EQ(readMap.Height(), 2100);
    EXPECT_TRUE(std::ranges::all_of(readMap.Values(), [&](int value) { return value == readMap.NoData(); }));
}

TEST_F(Hdf5Matrix, TheStoredNoDataValueAndNarrowerTypesAreHonoured) {
    element_.WriteIntMatrix("Map", IntMatrix2D(0, 0, 4, 1));
    Close(*filer_);
    Edit([](StoredFile& file) {
        const std::array values = {-5, 99, 100, 101};
        // The dataset is replaced by one of 16-bit big-endian integers, which the module would not
        // write itself. The library converts them while reading.
        H5Dwrite(file.Replace(file.Item("Map"), H5T_STD_I16BE, {1, 4}), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                 values.data());
        file.SetInt(file.Item("Map"), "No Data", 100);
    });
    Reopen(*filer_);
    IntMatrix2D read;
    MeasurementOf(*filer_).ReadIntMatrix("Map", read, nullptr);
    // Values from the code upwards count as no data, so 101 is marked along with 100, while 99
    // stays.
    EXPECT_THAT(std::vector(read[0], read[0] + 4), ElementsAre(-5, 99, read.NoData(), read.NoData()));
    // Four values of four bytes each, as they are in memory. In the file they take only 8 bytes.
    EXPECT_EQ(MeasurementOf(*filer_).GetDataSize("Map"), 16U) << "the size that ReadData fills";
}

TEST_F(Hdf5Matrix, ANoDataCodeOfNaNMarksOnlyTheNaNValues) {
    DoubleMatrix2D written(0, 0, 4, 1);
    std::ranges::copy(std::array{1.0, 2.0, 3.0, 4.0}, written[0]);
    element_.WriteDoubleMatrix("Surface", written);
    element_.WriteIntMatrix("Map", RowOf({-5, 99, 100, 101}, std::make_unique<CountsConverter>()));
    Close(*filer_);
    const double noData = DoubleMatrix2D().NoData();
    const int noCount = IntMatrix2D().NoData();
    // A code is a lower bound: 2.5 marks the height 3 and the counts 99 to 101. A NaN code bounds
    // nothing, since comparisons with NaN are false, and the integers stay as they are. The NaN
    // height is marked under each code, and the sign of a NaN code makes no difference.
    const struct {
        double code;
        std::vector<double> heights;
        std::vector<int> counts;
    } cases[] = {
        {NAN, {1, 2, 3, noData}, {-5, 99, 100, 101}},
        {-NAN, {1, 2, 3, noData}, {-5, 99, 100, 101}},
        {2.5, {1, 2, noData, noData}, {-5, noCount, noCount, noCount}},
        {noData, {1, 2, 3, noData}, {-5, 99, 100, 101}},
    };
    for (const auto& [code, heights, counts] : cases) {
        SCOPED_TRACE(code);
        Edit([code = code](StoredFile& file) {
            const std::array values = {1.0, 2.0, 3.0, double{NAN}};
            const hid_t dataSet = file.Own(H5Dopen2(file.Id(), file.Item("Surface").c_str(), H5P_DEFAULT));
            EXPECT_GE(H5Dwrite(dataSet, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
            // The integer map gets its code as a double too, so a read has to cope with an
            // attribute whose type differs from that of the values.
            for (const char* item : {"Surface", "Map"})
                file.SetAttribute(file.Item(item), "No Data", H5T_NATIVE_DOUBLE, &code);
        });
        Reopen(*filer_);
        DataElement& stored = MeasurementOf(*filer_);
        DoubleMatrix2D surface;
        stored.ReadDoubleMatrix("Surface", surface, nullptr);
        EXPECT_TRUE(Succeeded(stored));
        EXPECT_EQ(std::vector(surface.Values().begin(), surface.Values().end()), heights);
        IntMatrix2D map;
        stored.ReadIntMatrix("Map", map, nullptr);
        EXPECT_TRUE(Succeeded(stored));
        EXPECT_EQ(std::vector(map.Values().begin(), map.Values().end()), counts);
        Close(*filer_);
    }
}

TEST_F(Hdf5Matrix, ARewriteNeedsTheSameTypeAndShape) {
    element_.WriteIntMatrix("Map", IntMatrix2D(0, 0, 4, 6));
    element_.WriteFrameBuffer("Frames", SampleFrames(8, 2));
    // The map has 24 ints, which is 96 bytes. Each rewrite of it below also has 96 bytes, such as
    // 12 doubles or 8 x 4 pixels of 3 bytes, so a check of the size alone would let them through.
    const std::string bytes(96, 'x');
    for (const std::function<void()>& rewrite :
         std::vector<std::function<void()>>{[&] { element_.WriteIntMatrix("Map", IntMatrix2D(0, 0, 6, 4)); },
                                            [&] { element_.WriteDoubleMatrix("Map", DoubleMatrix2D(0, 0, 2, 6)); },
                                            [&] { element_.WriteData("Map", bytes.data(), bytes.size()); },
                                            [&] { element_.WriteImage("Map", bytes.data(), 8, 4, 24, false); },
                                            [&] { element_.WriteFrameBuffer("Frames", SampleFrames(10, 1)); },
                                            [&] { element_.WriteFrameBuffer("Frames", SampleFrames(10, 2)); }}) {
        rewrite();
        EXPECT_EQ(Code(element_), 16);
    }
    // Only the origin differs from the stored map, and that may change in a rewrite, as may the
    // case of the name.
    const IntMatrix2D moved = MakeIntMatrix({9, 9, 4, 6}, [](int row, int column) { return row - column; });
    element_.WriteIntMatrix("MAP", moved);
    IntMatrix2D read;
    element_.ReadIntMatrix("Map", read, nullptr);
    EXPECT_TRUE(SameValues(read, moved));
}

TEST_F(Hdf5Matrix, ARefusedFirstItemLeavesNoGroup) {
    // The file's first item would have made the data group and the element's group in it.
    DoubleMatrix2D surface = SampleSurface();
    surface[2][3] = -INFINITY;
    element_.WriteDoubleMatrix("Surface", surface);
    EXPECT_EQ(Code(element_), StatusCode::WriteFailed);
    Close(*filer_);
    // Without the element's own name, which each file chooses anew.
    const auto groups = [&] {
        // Takes the text in braces out of the listing, as it differs between two files that are
        // otherwise alike.
        return std::regex_replace(OutputOf("h5ls -r " + Scratch().string()), std::regex(R"(\{[-0-9A-F]+\})"), "{}");
    };
    // Taken before the next container is created, because that one replaces the file at the same
    // path.
    const std::string refused = groups();
    const Filer unwritten = Create();
    NewMeasurement(*unwritten);
    Close(*unwritten);
    EXPECT_EQ(refused, groups());
    EXPECT_THAT(refused, testing::Not(testing::HasSubstr("/Data")));
}

TEST_F(Hdf5Matrix, WhatIsRefusedLeavesNoTrace) {
    IntMatrix2D matrix = SampleIntensity();
    // These names are not available for items, in either case of their letters as "name" shows,
    // and are refused before anything is stored.
    for (const char* name : {"Attributes", "name", "Element Type", "Element Sub-Type", "Group Number", "SystemError"}) {
        element_.WriteIntMatrix(name, matrix);
        EXPECT_EQ(Code(element_), 22) << name;
    }
    SequenceElement& sequence = NewSequence(*filer_);
    sequence.WriteIntMatrix("Rest", matrix);
    EXPECT_EQ(Code(sequence), 22);

    FrameBuffer frames = SampleFrames(8);
    frames.SetScanDirection(ScanDirection::Unknown);
    element_.WriteFrameBuffer("Item", frames);
    EXPECT_EQ(Code(element_), 22);
    // Starts from fresh frames, so that the zero count is the only reason for the second refusal.
    frames = SampleFrames(8);
    frames.SetAcquiredFrameCount(0);
    element_.WriteFrameBuffer("Item", frames);
    EXPECT_EQ(Code(element_), 22);
    matrix.GetZUnitManager() = {};
    // A missing Z converter is thrown like in a read. The checks after it show that the exception
    // leaves nothing behind either.
    EXPECT_THROW(element_.WriteIntMatrix("Item", matrix), std::invalid_argument);
    EXPECT_FALSE(element_.HasData("Item"));
    Close(*filer_);
    EXPECT_THAT(Dump("-n"), Not(testing::HasSubstr("/Data")));
}

TEST_F(Hdf5Matrix, ContextsAreStoredOrWorkedOut) {
    element_.WriteIntMatrix("Map", IntMatrix2D(10, 20, 100, 50));
    element_.WriteImage("Image", "abcdef", 2, 1, 6, false);
    DataContext context;
    const auto windowOf = [&](const char* name, bool keepExisting = false) {
        element_.GetDataContext(context, name, keepExisting, true);
        return *context.GetWindow();
    };
    context.GetDataAttributes()->SetValue("Own", 1);
    // Without a stored context the window is worked out from the origin to the item's far edge: 20
    // + 100 columns and 10 + 50 rows. Keeping what exists leaves the caller's attribute in place,
    // while the next call, for an empty name, clears it.
    EXPECT_EQ(windowOf("Map", true), Window2D(0, 0, 120, 60));
    EXPECT_EQ(context.GetLateralResolution()->GetValue(), -1);
    EXPECT_EQ(context.GetDataAttributes()->GetCount(), 1U);
    EXPECT_EQ(windowOf(""), Window2D());
    EXPECT_EQ(context.GetDataAttributes()->GetCount(), 0U);
    // An image has only its width and height, so its window starts at zero. The window is filled
    // in although the status reports the lack of coordinates.
    EXPECT_EQ(windowOf("Image"), Window2D(0, 0, 2, 1));
    EXPECT_EQ(Code(element_), 35) << "it has no coordinates";

    const UnitNumber resolution = Length(2, Unit::MicroMeters);
    const PropertyBag bag = BagOf({{"Lens", 20}});
    // The blanks around the name are dropped, so the context belongs to "Map". It is kept as
    // attributes whose names start with the item's, and from now on takes the place of the one
    // worked out.
    element_.SetDataContext(&sampleWindow, &resolution, &bag, "  Map ");
    EXPECT_EQ(windowOf("Map"), sampleWindow);
    EXPECT_DOUBLE_EQ(context.GetLateralResolution()->GetValue(Unit::Meters), 2e-6);
    for (const char* key : {"Window", "Lateral Resolution", "Data Attributes", "Data Attributes.Lens"}) {
        EXPECT_TRUE(element_.GetAttributes()->HasAttribute(std::string("Map Data Context.") + key)) << key;
    }
    // The length is given because the string would otherwise end at the null character. With that
    // character inside, the text cannot be stored, and the call reports it in the status.
    const PropertyBag unstorable = BagOf({{"Text", std::string("a\0b", 3)}});
    element_.SetDataContext(nullptr, nullptr, &unstorable);
    EXPECT_EQ(Code(element_), 38);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
