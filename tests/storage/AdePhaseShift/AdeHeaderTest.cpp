/*
 * Checks the header that the `ade` format stores before its samples, byte by byte and through
 * attribute names. Most tests write a small surface or copy a sample, change or limit the file at
 * one place, then compare the bytes or the reported status. Expected headers are put together from
 * shorts, floats and counted texts in file order, and a table of places with their sizes turns a
 * byte offset into the field name that an error should carry. That table and `defaultHeaderSize`
 * must agree, which the disk test asserts first.
 */
#include "tests/storage/AdePhaseShift/AdeTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;
using AdeHeader = StorageTest;

// Follows the tag number in records that also store their byte size, such as 550 and 1001. Records
// such as 201 or 301 carry neither mark nor size.
constexpr int mark = 0xCCAA;

// Narrows each argument to a four-byte float, so that plain literals such as 0 or 0.6328 can be
// passed.
template <class... Values>
std::string Floats(Values... values) {
    return BytesOf<float>(values...);
}

// The length goes into a single byte, so a text may have at most 255 characters: "mm" becomes 2,
// 'm', 'm', and an empty text is one zero byte.
std::string Counted(const std::string& text) { return static_cast<char>(text.size()) + text; }

TEST_F(AdeHeader, ANewHeaderHasTheExpectedBytes) {
    WriteSurface(ade, Scratch(), RowInWaves({-0.5, 2}));
    const std::string bytes = ReadBytes(Scratch());
    // The clock sets these 16 bytes, so they are checked by pattern and then reused in the
    // expected header. They start at 18: id 2, record 2 with 10, tag 51 with 2, and four empty
    // texts with 4.
    const std::string timeAndDate = bytes.substr(18, 16);
    EXPECT_THAT(timeAndDate, testing::MatchesRegex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9][01][0-9]-[0-3][0-9]-[0-9]{2}"));

    std::string expected = Shorts(1111, 2, 20, 10, 2, 1) + Shorts(51, 0, 0) + timeAndDate;
    expected += Shorts(101) + Floats(0.5, 0.5, 0.5, 0.6328);
    expected += Shorts(155, 0, 0, 0, 0, 0, 0, 0, 0) + Floats(232) + Counted("mm") + Shorts(1, 5) + Floats(0, 0, 0);
    // The scale factor comes from the surface: the greatest height, 2 waves, is to become the
    // count 32766, and 32766 / 2 = 16383.
    expected += Shorts(201) + Floats(16383) + Shorts(451, 1, 501, 1, 550, mark, 4) + "\xBD\x52\x76\x3F";
    expected += Shorts(651, 8, 482, 512, 656);
    // The size 32 counts the length bytes too: 4 of them plus 5 + 8 + 8 + 7 characters.
    expected +=
        Shorts(853, mark, 32) + Counted("Title") + Counted("Operator") + Counted("Customer") + Counted("Part ID");
    // An empty comment still has size 1 for its length byte, and 13 is three floats and one byte.
    expected += Shorts(901, mark, 1) + Counted("") + Shorts(951, mark, 13) + Floats(0, 0, 0) + '\0';
    expected += Shorts(1001, mark, 4) + Floats(0) + Shorts(1052, mark, 12) + Floats(0, 0, 0);
    expected += Shorts(1102, mark, 8) + Floats(0, 0) + Shorts(1151, mark, 8) + Floats(0, 0);
    expected += Shorts(1201, mark, 12, 8233, 8238, 0, 0, 0, 0) + Shorts(1251, mark, 8) + Floats(0, 0) + Shorts(301);
    // Tag 301 ends the header and the samples follow at once: -0.5 * 16383 = -8191.5 is rounded
    // away from zero to -8192, and 2 * 16383 = 32766.
    EXPECT_EQ(bytes, expected + Shorts(-8192, 32766));
}

TEST_F(AdeHeader, ASamplesBagIsWrittenAsItsRecordsWithoutWhatIsUnknown) {
    const auto source = Open(ade, SamplePath("ade-8-bit.bin"));
    PropertyBag bag;
    MeasurementOf(*source).GetDataContext(nullptr, nullptr, &bag, false, true);
    EXPECT_EQ(bag.GetCount(), 131U + 41U);

    const auto filer = Open(ade, Scratch(), DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    // The bag is applied before the write because the data type in it decides how the samples are
    // stored, here one byte each.
    element.SetDataContext(nullptr, nullptr, &bag);
    // This height makes the writer arrive at the sample's own scale factor again: 126 counts at
    // 4000 per wave are 0.0315 waves, and 126 / 0.0315 = 4000. Another height would change the
    // factor's bytes in record 201.
    const DoubleMatrix2D surface = MakeSurface(sampleWindow, [](int, int) { return 126 * sampleWavelength / 4000; });
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    Close(*filer);

    // The sample is turned into what the writer should produce: record 1052 shrinks from 20 to 12
    // bytes, the extra eight bytes and the unknown record 2000 go, and the id becomes 1111.
    const Path sample = CopyOfSample("ade-8-bit.bin");
    ReplaceText(sample, Shorts(1052, mark, 20), Shorts(1052, mark, 12));
    ReplaceText(sample, std::string(8, '\xEE'), "");
    ReplaceText(sample, Shorts(2000, mark, 6) + "future", "");
    Corrupt(sample, 0, Shorts(1111));
    // The last 42 bytes are the samples, 6 rows of 7 with one byte each, and all take the constant
    // count 126.
    Corrupt(sample, std::filesystem::file_size(sample) - 42, std::string(42, 126));
    EXPECT_EQ(ReadBytes(Scratch()), ReadBytes(sample));
}

TEST_F(AdeHeader, UnusualRecordsAreReadAndDamagedOnesNamed) {
    // Each row replaces bytes of a freshly written header. Code 0 means that the file must still
    // open; otherwise the code and text are those of the failure. In the last row the width 2
    // becomes -2, and the message gives height before width, "1 x -2".
    const struct {
        std::string from, to;
        int code;
        const char* text;
    } cases[] = {
        {Shorts(1111), Shorts(1125), 0, ""},
        {Shorts(1052, mark, 12), Shorts(1052, mark, 2), 0, ""},
        {Shorts(155, 0), Shorts(155, -3), 0, ""},
        {Shorts(1111), Shorts(1126), 35, "Unknown data element type"},
        {Shorts(1111), "", 35, "id value"},
        {Shorts(451), Shorts(452), 35, "ReferenceTag451.referenceTag value"},
        {Shorts(1001, mark), Shorts(1001, 0), 35, "ReferenceTag1001.tagMark value"},
        {Shorts(1001, mark, 4), Shorts(1001, mark, -4), 35, "ReferenceTag1001.tagSize value"},
        {Shorts(155, 0, 0, 0), Shorts(155, 0, 0, 3), 35, "ReferenceTag155.dimFids count"},
        {Counted("mm"), "\xFF", 35, "ReferenceTag155..dimLabel value"},
        {Shorts(301), Shorts(2000, 0, 0, 301), 35, "ReferenceTag1102.tagMark value"},
        {Shorts(301), Shorts(2000, mark, -6, 301), 35, "ReferenceTag1251.tagSize value"},
        {Shorts(301), Shorts(2000, mark, 99, 301), 35, "ReferenceTag301.referenceTag"},
        {Shorts(501, 1), Shorts(501, 3), 21, "Unknown data type in header"},
        {Shorts(10, 2, 1), Shorts(10, -2, 1), 23, "1 x -2"},
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(&change - cases);
        WriteSurface(ade, Scratch(), RowInWaves({-0.5, 2}));
        ReplaceText(Scratch(), change.from, change.to);
        // Taken after the change, so that the later comparison shows that opening for writing and
        // closing leaves even a damaged file as it was.
        const std::string before = ReadBytes(Scratch());

        const auto filer = NewFiler(ade);
        filer->Open(Scratch().wstring(), DataFiler::ReadWrite);
        // Also covers the accepted changes, whose expected code is 0 with no text.
        EXPECT_TRUE(Failed(*filer, change.code, change.text));
        Close(*filer);
        EXPECT_EQ(ReadBytes(Scratch()), before);
        if (change.code == StatusCode::Success) {
            // The second cell was written as 2 waves, and at the header's wavelength of 0.5
            // micrometres that is 1e-6 metres.
            EXPECT_DOUBLE_EQ(ReadSurface(ade, Scratch())[0][1], 1e-6);
        }
    }
}

/// What a new header holds in the file, as its field and mark places with their bytes.
// clang-format off
const std::pair<std::string, std::size_t> newHeaderPlaces[] = {
    {"id", 2},
    {"ReferenceTag2.referenceTag", 2}, {"ReferenceTag2.xOffset", 2}, {"ReferenceTag2.yOffset", 2},
    {"ReferenceTag2.width", 2}, {"ReferenceTag2.height", 2},
    {"ReferenceTag51.referenceTag", 2}, {"ReferenceTag51.field1 length", 1}, {"ReferenceTag51.field2 length", 1},
    {"ReferenceTag51.field3 length", 1}, {"ReferenceTag51.field4 length", 1}, {"ReferenceTag51.time", 8},
    {"ReferenceTag51.date", 8},
    {"ReferenceTag101.referenceTag", 2}, {"ReferenceTag101.wedge", 4}, {"ReferenceTag101.testWedge", 4},
    {"ReferenceTag101.wavelength", 4}, {"ReferenceTag101.newWavelength", 4},
    {"ReferenceTag155.referenceTag", 2}, {"ReferenceTag155.intFids count", 2}, {"ReferenceTag155.testFids count", 2},
    {"ReferenceTag155.dimFids count", 2}, {"ReferenceTag155.aFids count", 2}, {"ReferenceTag155.bFids count", 2},
    {"ReferenceTag155.cFids count", 2}, {"ReferenceTag155.dFids count", 2}, {"ReferenceTag155.itFids count", 2},
    {"ReferenceTag155.dimDistance", 4}, {"ReferenceTag155..dimLabel length", 1},
    {"ReferenceTag155..dimLabel value", 2}, {"ReferenceTag155.itFidIndex", 2}, {"ReferenceTag155.centerFidIndex", 2},
    {"ReferenceTag155.xCenterOffset", 4}, {"ReferenceTag155.yCenterOffset", 4},
    {"ReferenceTag155.physicalRadius", 4},
    {"ReferenceTag201.referenceTag", 2}, {"ReferenceTag201.dataScaleFactor", 4},
    {"ReferenceTag451.referenceTag", 2}, {"ReferenceTag451.segmentCount", 2},
    {"ReferenceTag501.referenceTag", 2}, {"ReferenceTag501.dataType", 2},
    {"ReferenceTag550.referenceTag", 2}, {"ReferenceTag550.tagMark", 2}, {"ReferenceTag550.tagSize", 2},
    {"ReferenceTag550.xFrameScale", 4},
    {"ReferenceTag651.referenceTag", 2}, {"ReferenceTag651.maximumFrame", 2}, {"ReferenceTag651.displayRows", 2},
    {"ReferenceTag651.totalRows", 2}, {"ReferenceTag651.totalColumns", 2},
    {"ReferenceTag853.referenceTag", 2}, {"ReferenceTag853.tagMark", 2}, {"ReferenceTag853.tagSize", 2},
    {"ReferenceTag853.field1Name length", 1}, {"ReferenceTag853.field1Name value", 5},
    {"ReferenceTag853.field2Name length", 1}, {"ReferenceTag853.field2Name value", 8},
    {"ReferenceTag853.field3Name length", 1}, {"ReferenceTag853.field3Name value", 8},
    {"ReferenceTag853.field4Name length", 1}, {"ReferenceTag853.field4Name value", 7},
    {"ReferenceTag901.referenceTag", 2}, {"ReferenceTag901.tagMark", 2}, {"ReferenceTag901.tagSize", 2},
    {"ReferenceTag901.comment length", 1},
    {"ReferenceTag951.referenceTag", 2}, {"ReferenceTag951.tagMark", 2}, {"ReferenceTag951.tagSize", 2},
    {"ReferenceTag951.xCenterCoord", 4}, {"ReferenceTag951.yCenterCoord", 4}, {"ReferenceTag951.radius", 4},
    {"ReferenceTag951.radiusDefined", 1},
    {"ReferenceTag1001.referenceTag", 2}, {"ReferenceTag1001.tagMark", 2}, {"ReferenceTag1001.tagSize", 2},
    {"ReferenceTag1001.power", 4},
    {"ReferenceTag1052.referenceTag", 2}, {"ReferenceTag1052.tagMark", 2}, {"ReferenceTag1052.tagSize", 2},
    {"ReferenceTag1052.mapVelocity", 4}, {"ReferenceTag1052.mapAcceleration", 4}, {"ReferenceTag1052.mapRunout", 4},
    {"ReferenceTag1102.referenceTag", 2}, {"ReferenceTag1102.tagMark", 2}, {"ReferenceTag1102.tagSize", 2},
    {"ReferenceTag1102.xShift", 4}, {"ReferenceTag1102.yShift", 4},
    {"ReferenceTag1151.referenceTag", 2}, {"ReferenceTag1151.tagMark", 2}, {"ReferenceTag1151.tagSize", 2},
    {"ReferenceTag1151.xStage", 4}, {"ReferenceTag1151.yStage", 4},
    {"ReferenceTag1201.referenceTag", 2}, {"ReferenceTag1201.tagMark", 2}, {"ReferenceTag1201.tagSize", 2},
    {"ReferenceTag1201.actSft", 2}, {"ReferenceTag1201.numFrms", 2}, {"ReferenceTag1201.offset1", 2},
    {"ReferenceTag1201.phsSft1", 2}, {"ReferenceTag1201.offset2", 2}, {"ReferenceTag1201.phsSft2", 2},
    {"ReferenceTag1251.referenceTag", 2}, {"ReferenceTag1251.tagMark", 2}, {"ReferenceTag1251.tagSize", 2},
    {"ReferenceTag1251.sftMean", 4}, {"ReferenceTag1251.sftDev", 4},
    {"ReferenceTag301.referenceTag", 2},
};
// clang-format on

/// The place of byte `offset` of a new header.
std::string NewHeaderPlaceAt(std::size_t offset) {
    // Takes the size of each passed place off the offset until the rest lies within one. For
    // offset 13 the id leaves 11 and the five shorts of record 2 leave 1, which is inside
    // "ReferenceTag51.referenceTag".
    for (const auto& [place, size] : newHeaderPlaces) {
        if (offset < size) return place;
        offset -= size;
    }
    return "behind the header";
}

TEST_F(AdeHeader, AFullDiskNamesTheFieldOfTheHeaderWhereTheWriteStopped) {
    // Together these two lines prove that the sizes in the table add up to exactly
    // `defaultHeaderSize`. They are fatal because the expected names below all depend on it.
    ASSERT_EQ(NewHeaderPlaceAt(defaultHeaderSize - 1), "ReferenceTag301.referenceTag");
    ASSERT_EQ(NewHeaderPlaceAt(defaultHeaderSize), "behind the header");
    const DoubleMatrix2D surface = RowInWaves({-0.5, 2});
    // The surface has two cells, stored as two bytes each.
    const std::size_t measurementSize = defaultHeaderSize + 4;

    const struct {
        const char* writes;
        /// The file's size before the header, the header's offset in a new one (2 without its id), and the bytes of
        /// header and data.
        std::size_t before, skipped, size;
        /// What the file holds in the end: a refused write leaves its header, which the filer's close stores as an
        /// element without data, unless that close is the write that ran out of room.
        std::size_t left;
        /// Runs out of room after `room` bytes of the file.
        std::function<Status(std::uint64_t room)> write;
    } cases[] = {
        {"a measurement", 0, 0, measurementSize, defaultHeaderSize,
         [&](std::uint64_t room) {
             const auto filer = Open(ade, Scratch(), DataFiler::Create);
             MeasurementElement& element = NewMeasurement(*filer);
             // Declared after the filer and so destroyed before it: the filer's own close then has
             // room and stores the header without data, which is why `left` is a whole header. The
             // status is copied into the return value before either goes.
             const DiskLimit limit(room);
             element.WriteMeasurement(&surface, noIntensity, nullptr);
             return element.GetStatus();
         }},
        {"a header without data at close", 0, 0, defaultHeaderSize, 0,
         [&](std::uint64_t room) {
             const auto filer = Open(ade, Scratch(), DataFiler::Create);
             NewMeasurement(*filer);
             // Here the close itself is the write under the limit, so the filer holds the status
             // and the file ends up empty.
             const DiskLimit limit(room);
             filer->Close();
             return filer->GetStatus();
         }},
        {"the second measurement of a sequence", measurementSize, 2, measurementSize - 2,
         measurementSize + defaultHeaderSize - 2,
         [&](std::uint64_t room) {
             const auto filer = Open(ade, Scratch(), DataFiler::Create);
             SequenceElement& sequence = NewSequence(*filer);
             // Written without a limit. It takes the id, so the second header starts at its record
             // 2, and its names are looked up two bytes further on.
             NewMeasurement(*filer, &sequence).WriteMeasurement(&surface, noIntensity, nullptr);
             MeasurementElement& second = NewMeasurement(*filer, &sequence);
             const DiskLimit limit(room);
             second.WriteMeasurement(&surface, noIntensity, nullptr);
             return second.GetStatus();
         }},
    };
    for (const auto& attempt : cases) {
        SCOPED_TRACE(attempt.writes);
        // Tries each possible point of failure, from no byte of the write fitting to all but the
        // last one.
        for (std::size_t room = attempt.before; room < attempt.before + attempt.size; ++room) {
            SCOPED_TRACE(room);
            const Status status = attempt.write(room);
            // In the third case a room of `measurementSize` gives 2 + 0 = 2, the first byte of
            // "ReferenceTag2.referenceTag".
            const std::size_t offset = attempt.skipped + room - attempt.before;
            if (offset < defaultHeaderSize) {
                EXPECT_EQ(status.GetCode(), StatusCode::ReadFailed);
                EXPECT_EQ(status.GetMessage(), NewHeaderPlaceAt(offset));
            } else {
                // In the surface's block.
                EXPECT_EQ(status.GetCode(), StatusCode::WriteFailed);
            }
            // By now the filer in the lambda is destroyed, so this is the size after its close.
            EXPECT_EQ(std::filesystem::file_size(Scratch()), attempt.left);
        }
    }
}

TEST_F(AdeHeader, ATextBeyondItsCapacityIsConsumedWholeAndCut) {
    WriteSurface(ade, Scratch(), RowInWaves({2}));
    // 255 is the most that the length byte can state. The record's size field keeps its 32,
    // although the record now has 282 bytes.
    ReplaceText(Scratch(), Counted("Title"), Counted(std::string(255, 'x')));
    const auto filer = Open(ade, Scratch());
    DataAttributes& header = *MeasurementOf(*filer).GetAttributes();
    EXPECT_EQ(header.GetAttribute("field1Name", ""s), std::string(20, 'x'));
    // Had the reader moved on by the 20 characters that it keeps instead of the 255 stored, this
    // text would start among the x's.
    EXPECT_EQ(header.GetAttribute("field2Name", ""s), "Operator");
}

TEST_F(AdeHeader, DisplayNamesShowTheFieldsAndOnlyAliasesSetThem) {
    const auto filer = Open(ade, Scratch(), DataFiler::Create);
    DataAttributes& header = *NewMeasurement(*filer).GetAttributes();
    const std::string set = "Fiducial Editor.Fiducial Set ";
    // Fields are set both by their own names and by display names. The set numbers and fiducial
    // numbers shown count from 1, so "Set 2.Fiducial 3.Y" reaches `bFids.y[2]`. The display names
    // "Fiducial Count" and "Camera Height" can be read but not set: the checks below still find 3
    // and 512.
    header.SetAttribute("cFids.count", 3);
    header.SetAttribute(set + "3.Fiducial Count", 1);
    header.SetAttribute(set + "2.Fiducial 3.Y", 1.5);
    header.SetAttribute("Camera Height", UnitNumber(100, new LateralConverter));
    header.SetAttribute("Comment", "flat"s);

    EXPECT_EQ(header.GetAttribute(set + "Count", 0), 4);
    EXPECT_EQ(header.GetAttribute(set + "3.Fiducial Count", 0), 3);
    EXPECT_EQ(header.GetAttribute("bFids.y[2]", 0.0), 1.5);
    EXPECT_EQ(header.GetAttribute("comment", ""s), "flat");
    EXPECT_EQ(header.GetAttribute("Camera Width", 0), 656);
    EXPECT_EQ(header.GetAttribute("Wavelength", 0.0F), 0.6328F);
    // The caller owns the returned number, hence the smart pointer.
    const std::unique_ptr<UnitNumber> height(header.GetUnitNumber("Camera Height"));
    EXPECT_EQ(height->GetValue(Unit::Pixels), 512);
    EXPECT_EQ(height->GetUnitManager().GetConverter()->GetParameter(0), -1.0);
}

TEST_F(AdeHeader, AChangeToAStoredHeaderFailsTheClose) {
    const Path path = CopyOfSample("ade-8-bit.bin");
    const auto filer = Open(ade, path, DataFiler::ReadWrite);
    // The header belongs to a file that already exists. The refusal is expected in the filer's
    // status after the close, and the copy must keep the sample's bytes.
    MeasurementOf(*filer).GetAttributes()->SetAttribute("Comment", "later"s);
    filer->Close();
    EXPECT_TRUE(Failed(*filer, StatusCode::NotSupported, "Cannot modify an existsing file"));
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath("ade-8-bit.bin")));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
