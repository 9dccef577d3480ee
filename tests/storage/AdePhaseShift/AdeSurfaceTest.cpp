/*
 * Checks how heights become samples in the `ade` format and back, and which surfaces, fields and
 * elements it refuses. Surfaces go through a new filer into the scratch file, are compared as raw
 * bytes behind the header and are read again through a second filer. Stored samples are opened as
 * copies when a test may write to them. The element tests rest on two rules: a file has at most
 * two measurements, both in one sequence, and the id is stored once, in the first header.
 */
#include <cfloat>
#include <cmath>

#include "tests/storage/AdePhaseShift/AdeTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

// The height of one count in the samples, whose header holds a scale factor of 4000 counts per
// wave.
constexpr double sampleStep = sampleWavelength / 4000;
/// The header holds the wavelength as a float.
constexpr double floatError = 5000 * sampleStep * 1e-7;

// Shares the steps of reading, writing and refused creation. Reading checks the status itself,
// while writing leaves it to the test, since some tests expect a failure.
class AdeSurface : public StorageTest {
protected:
    // Without a window the whole surface is read. An element that is not a measurement ends the
    // test with an exception, as the cast is to a reference.
    static DoubleMatrix2D SurfaceOf(DataElement* element, const Window2D* window = nullptr) {
        DoubleMatrix2D surface;
        dynamic_cast<MeasurementElement&>(*element).ReadSurface(surface, window);
        EXPECT_TRUE(Succeeded(*element));
        return surface;
    }

    static void Write(MeasurementElement& element, const DoubleMatrix2D& surface) {
        element.WriteMeasurement(&surface, noIntensity, nullptr);
    }

    // Looks at the filer's status, not the parent's, because the filer is asked to create the
    // element.
    static testing::AssertionResult Refuses(DataFiler& filer, DataElement* parent, DataElementCategory category) {
        filer.CreateElement(parent, "Further", category);
        return Failed(filer, StatusCode::InvalidContent,
                      "Supported configurations: Meas_A | Meas_A;Seq_A(Meas_A,Meas_B)");
    }
};

TEST_F(AdeSurface, TheSamplesReadWithEveryFieldAndValueAndStayUnchanged) {
    const Path path = CopyOfSample("ade-sequence.bin");
    auto filer = Open(ade, path, DataFiler::ReadWrite);
    ExpectSampleFields(*MeasurementOf(*filer).GetAttributes(), "ade-sequence.fields");
    SequenceElement& sequence = SequenceOf(*filer);
    ASSERT_EQ(sequence.GetCount(), 2);
    // Starts one row and one column inside the sample, which begins at row 3 and column 5, and
    // asks for 99 columns where the sample has 7, so it reaches beyond the stored cells.
    const Window2D part(4, 6, 3, 99);
    for (const int member : {0, 1}) {
        const DoubleMatrix2D expected = SampleSurface(sampleStep, member);
        EXPECT_TRUE(SameValues(SurfaceOf(sequence.GetElement(member)), expected, floatError));
        EXPECT_TRUE(SameValues(SurfaceOf(sequence.GetElement(member), &part), expected, floatError, &part));
    }
    // The second header of a file has no id. The result 0 instead of the fallback -1 shows that
    // the field exists but is empty.
    EXPECT_EQ(sequence.GetElement(1)->GetAttributes()->GetAttribute("id", -1), 0);
    Close(*filer);
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath("ade-sequence.bin")));

    filer = Open(ade, SamplePath("ade-8-bit.bin"));
    ExpectSampleFields(*MeasurementOf(*filer).GetAttributes(), "ade-8-bit.fields");
    // A matrix without units gets the samples themselves.
    DoubleMatrix2D counts;
    counts.GetZUnitManager().SetConverter(new NoUnitsConverter);
    MeasurementOf(*filer).ReadSurface(counts, nullptr);
    EXPECT_TRUE(SameValues(counts, MakeSurface(sampleWindow, [](int row, int column) -> std::optional<double> {
                               if (IsSampleHole(row, column)) return std::nullopt;
                               // Keeps the expected samples between 0 and 99, within a signed
                               // byte. The 1000 keeps the remainder from being negative: a count
                               // of -5 would give 995 % 100 = 95.
                               return (SampleCount(row, column) + 1000) % 100;
                           })));
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(AdeSurface, TheScaleFactorFitsTheSampleType) {
    // The factor is the largest that keeps all heights in range: up to 32766 and down to -32767,
    // with 32767 left for holes. Waves of -3 and 1 give 32767 / 3, as the negative side is the
    // tighter one. Bytes use 126, -127 and 127 likewise: -0.5 and 2 give 126 / 2 = 63. Type 4
    // stores 32-bit samples but scales to the 16-bit limits, with `INT32_MAX` as its hole. Without
    // a height other than zero the factor is 1.
    const struct {
        int dataType;
        std::vector<double> waves;
        float factor;
        std::string samples;
    } cases[] = {
        {1, {-0.5, 2, DBL_MAX, NAN}, 16383, Shorts(-8192, 32766, 32767, 32767)},
        {1, {-3, 1}, 32767 / 3.0F, Shorts(-32767, 10922)},
        {1, {-2, -1}, 16383.5, Shorts(-32767, -16384)},
        {1, {-1, 0.99999}, static_cast<float>(32766 / 0.99999), Shorts(-32766, 32766)},
        {1, {0, 0}, 1, Shorts(0, 0)},
        {1, {DBL_MAX}, 1, Shorts(32767)},
        // The largest factor that the field holds still leaves this one many counts.
        {1, {1e-36}, FLT_MAX, Shorts(340)},
        {0, {-0.5, 2, DBL_MAX}, 63, BytesOf<std::int8_t>(-32, 126, 127)},
        {0, {-1, 0.5}, 127, BytesOf<std::int8_t>(-127, 64)},
        {0, {-1, 0.999}, static_cast<float>(126 / 0.999), BytesOf<std::int8_t>(-126, 126)},
        {4, {-0.5, 2, DBL_MAX}, 16383, BytesOf<std::int32_t>(-8192, 32766, INT32_MAX)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        const DoubleMatrix2D surface = RowInWaves(test.waves);
        auto filer = Open(ade, Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        PropertyBag bag;
        bag.SetValue("dataType", test.dataType);
        // The data type must be in the header before the write, which picks the sample size and
        // limits by it.
        element.SetDataContext(nullptr, nullptr, &bag);
        Write(element, surface);
        EXPECT_TRUE(Succeeded(element));
        Close(*filer);
        EXPECT_EQ(ReadBytes(Scratch()).substr(defaultHeaderSize), test.samples);

        filer = Open(ade, Scratch());
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("dataScaleFactor", 0.0F), test.factor);
        // An empty surface in waves, so that the read delivers waves as well.
        DoubleMatrix2D read = RowInWaves({});
        MeasurementOf(*filer).ReadSurface(read, nullptr);
        // Rounding to a whole count costs up to half a count, which is 0.5 / factor waves; the
        // rest is a margin for the float factor.
        EXPECT_TRUE(SameValues(read, surface, 0.501 / test.factor));
    }
}

TEST_F(AdeSurface, WhatDoesNotFitIsRefusedBeforeAnythingChanges) {
    // Values fail where a header field cannot hold them. For 1e300 waves the factor 32766 / 1e300
    // is zero as a float. For 1e-39 waves even `FLT_MAX` gives just 0.34 counts, which rounds to
    // zero. A width of 32768 and an offset of -32769 lie one beyond a 16-bit integer; the window's
    // first number is its row, hence "yOffset".
    const struct {
        DoubleMatrix2D surface;
        const char* field;
        int value, code;
        const char* text;
    } cases[] = {
        {RowInWaves({1}), "dataType", 2, 39, "Unknown dataType value"},
        {RowInWaves({1}), "id", 1120, 35, "id value"},
        {RowInWaves({1}), "dimFids.count", 3, 35, "ReferenceTag155.dimFids count"},
        {RowInWaves({1, -INFINITY}), "", 0, 39, "dataScaleFactor"},
        {RowInWaves({1e300}), "", 0, 39, "dataScaleFactor"},
        // Even the largest factor would store these as zeros.
        {RowInWaves({1e-300, -5e-301}), "", 0, 39, "No scale fits a height of 1e-300 waves"},
        {RowInWaves({-1e-39, 1e-40}), "", 0, 39, "No scale fits a height of 1e-39 waves"},
        {RowInWaves({1}, 1e-60), "", 0, 39, "wavelength"},
        {RowInWaves({1}, 0), "", 0, 20, "The wavelength is not valid on the source data"},
        {RowInWaves(std::vector(32768, 1.0)), "", 0, 39, "width"},
        {SampleSurface(1e-9, 0, {-32769, 0, 1, 1}), "", 0, 39, "yOffset"},
    };
    for (const auto& refusal : cases) {
        SCOPED_TRACE(&refusal - cases);
        const auto filer = Open(ade, Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        element.GetAttributes()->SetAttribute(refusal.field, refusal.value);
        Write(element, refusal.surface);
        EXPECT_TRUE(Failed(element, refusal.code, refusal.text));
        // Read while the filer is still open, because its close would store the header.
        EXPECT_EQ(ReadBytes(Scratch()), "");
        // The row surfaces start at column 20, so a 0 here shows that the failed write did not
        // leave its geometry in the header.
        EXPECT_EQ(element.GetAttributes()->GetAttribute("xOffset", -1), 0);
    }
}

TEST_F(AdeSurface, ASurfaceWithoutCellsIsStoredAsItsHeader) {
    WriteSurface(ade, Scratch(), RowInWaves({}));
    const std::string bytes = ReadBytes(Scratch());
    // The offsets and the height of 1 are kept; the width of 0 alone tells that there are no
    // cells.
    EXPECT_EQ(bytes.substr(0, 12), Shorts(1111, 2, 20, 10, 0, 1));
    EXPECT_EQ(bytes.size(), defaultHeaderSize);
    // The temporary filer lives until the end of this expression, long enough for the element that
    // it owns.
    EXPECT_FALSE(MeasurementOf(*Open(ade, Scratch())).HasSurfaceData());
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(AdeSurface, AnUnusableScaleFactorFailsTheRead) {
    for (const float factor : {0.0F, INFINITY, NAN}) {
        const Path path = CopyOfSample("ade-8-bit.bin");
        // Replaces the factor together with its tag, so that equal bytes elsewhere are not hit.
        // The file still opens; the failure comes with the surface read and names the field.
        ReplaceText(path, Shorts(201) + BytesOf<float>(4000), Shorts(201) + BytesOf<float>(factor));
        const auto filer = Open(ade, path);
        MeasurementElement& element = MeasurementOf(*filer);
        DoubleMatrix2D surface;
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(Failed(element, StatusCode::ReadFailed, "dataScaleFactor"));
    }
}

TEST_F(AdeSurface, TheShapeOfAStoredSurfaceCannotChange) {
    const auto filer = Open(ade, CopyOfSample("ade-sequence.bin"), DataFiler::ReadWrite);
    MeasurementElement& element = MeasurementOf(*filer);
    // Has the sample's 6 rows and 7 columns but another origin, so a mere shift is refused too.
    const Window2D sheared(0, 0, 6, 7);
    element.SetDataContext(&sheared, nullptr, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::NotSupported));
    PropertyBag bag;
    for (const char* const field : {"dataType", "xOffset", "yOffset", "width", "height"}) {
        element.GetAttributes()->SetAttribute(field, 0);
        EXPECT_TRUE(Failed(*element.GetAttributes(), StatusCode::NotSupported)) << field;
        // Gathers the same fields for the bag below, which is to be refused as one.
        bag.SetValue(field, 0);
    }
    // The bag skips the protected geometry, but its data type would reshape the stored samples: it is refused whole.
    const std::string comment = element.GetAttributes()->GetAttribute("comment", std::string());
    bag.SetValue("comment", std::string("from a bag"));
    element.SetDataContext(&sampleWindow, nullptr, &bag);
    EXPECT_TRUE(Failed(element, StatusCode::NotSupported, "Cannot modify an existsing file"));
    // The comment in the bag could be taken by itself; its old value shows that nothing was
    // applied before the refusal.
    EXPECT_EQ(element.GetAttributes()->GetAttribute("comment", std::string()), comment);
    // The window that the file already has is no change. It succeeds, and the earlier failures do
    // not stick to the element.
    element.SetDataContext(&sampleWindow, nullptr, nullptr);
    EXPECT_TRUE(Succeeded(element));
    EXPECT_TRUE(SameValues(SurfaceOf(&element), SampleSurface(sampleStep), floatError));
    Close(*filer);
}

TEST_F(AdeSurface, TheIdGoesToWhicheverHeaderIsWrittenFirst) {
    auto filer = Open(ade, Scratch(), DataFiler::Create);
    SequenceElement& sequence = NewSequence(*filer);
    MeasurementElement& withoutData = NewMeasurement(*filer, &sequence);
    // Gets a window but no data, so its header is not written before the filer closes.
    withoutData.SetDataContext(&sampleWindow, nullptr, nullptr);
    const DoubleMatrix2D surface = SampleSurface();
    const IntMatrix2D passedOver = SampleIntensity();
    NewMeasurement(*filer, &sequence).WriteMeasurement(&surface, &passedOver, nullptr);
    Close(*filer);

    const std::string bytes = ReadBytes(Scratch());
    // The first block is 42 samples of two bytes, with nothing stored for the intensity matrix
    // that was passed along.
    const std::size_t second = defaultHeaderSize + 42 * 2;
    EXPECT_EQ(bytes.substr(0, 12), Shorts(1111, 2, 5, 3, 7, 6));
    // Starts with tag 2 instead of an id, and the geometry is zero despite the window set above,
    // as no surface was stored.
    EXPECT_EQ(bytes.substr(second, 10), Shorts(2, 0, 0, 0, 0));
    EXPECT_EQ(bytes.size(), second + defaultHeaderSize - 2);

    filer = Open(ade, Scratch());
    // Half a count, with 4500 nanometres as the height stored as 32766. Elements are numbered by
    // their place in the file, so the measurement created second is now element 0.
    EXPECT_TRUE(SameValues(SurfaceOf(SequenceOf(*filer).GetElement(0)), surface, 4500e-9 / 32766 / 2));
    EXPECT_FALSE(SequenceOf(*filer).GetElement(1)->HasData("Surface"));
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(AdeSurface, AFileTakesASecondMeasurementInItsSequenceButNoThird) {
    using enum DataElementCategory;
    auto filer = Open(ade, Scratch(), DataFiler::Create);
    // A pointer, because it is set again for the next filer; the old sequence goes with the old
    // filer.
    SequenceElement* sequence = &NewSequence(*filer);
    NewMeasurement(*filer, sequence);
    NewMeasurement(*filer, sequence);
    // The two measurements count although neither has data yet.
    EXPECT_TRUE(Refuses(*filer, sequence, Measurement));
    EXPECT_TRUE(Refuses(*filer, nullptr, Measurement));
    EXPECT_TRUE(Refuses(*filer, sequence, Sequence));
    EXPECT_TRUE(Refuses(*filer, nullptr, Acquisition));
    Close(*filer);

    WriteSurface(ade, Scratch(), SampleSurface());
    filer = Open(ade, Scratch(), DataFiler::ReadWrite);
    sequence = &NewSequence(*filer);
    // The file's one measurement still stands outside the new sequence, and a second is allowed
    // only once both can be in it.
    EXPECT_TRUE(Refuses(*filer, sequence, Measurement));
    sequence->AddElement(&MeasurementOf(*filer));
    Write(NewMeasurement(*filer, sequence), SampleSurface(1e-9, 1));
    EXPECT_TRUE(Refuses(*filer, sequence, Measurement));
    Close(*filer);

    filer = Open(ade, Scratch(), DataFiler::ReadWrite);
    EXPECT_TRUE(SameValues(SurfaceOf(SequenceOf(*filer).GetElement(1)), SampleSurface(1e-9, 1), 1e-10));
    // The limit also holds for a pair that was read from the file instead of created.
    EXPECT_TRUE(Refuses(*filer, &SequenceOf(*filer), Measurement));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
