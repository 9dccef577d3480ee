/*
 * Writes items through the data elements, closes the container and compares a text dump of it with
 * the layout, filters, types and attributes expected of each dataset. Small factories give the
 * first test its writes as closures, so that a table of cases can hold them and run each in a
 * container of its own. The second test reads back in the session that wrote, while the others
 * close first and look only at the dump.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

using Hdf5Layout = ContainerTest;
using Write = std::function<void(DataElement&)>;

// The window takes its width before its height, so the arguments swap here, while the expected
// extents name rows first. The closure captures by value because it runs long after this function
// has returned.
Write Ints(int rows, int columns) {
    return [=](DataElement& element) { element.WriteIntMatrix("Item", IntMatrix2D(0, 0, columns, rows)); };
}

Write Doubles(int rows, int columns) {
    return [=](DataElement& element) { element.WriteDoubleMatrix("Item", DoubleMatrix2D(0, 0, columns, rows)); };
}

Write Frames(int frames, int rows, int columns) {
    return [=](DataElement& element) {
        FrameBuffer stack;
        stack.ReAllocate(ElementRes::Resolution12, {0, 0, columns, rows}, frames);
        element.WriteFrameBuffer("Item", stack);
    };
}

// The temporary string lives until the whole call has ended, so its pointer holds for the write. A
// count of zero still passes a valid pointer.
Write Bytes(std::size_t count) {
    return [=](DataElement& element) { element.WriteData("Item", std::string(count, 'x').data(), count); };
}

TEST_F(Hdf5Layout, ChunksAndFilters) {
    // An empty name in removed leaves both filters in place, "both" clears them, and another name
    // removes that one filter. The last two fields are substrings sought in the dump.
    struct Case {
        Write write;
        const char* removed;
        const char* storage;
        const char* filter;
    };
    const char* const szip = "SZIP { PIXELS_PER_BLOCK 8 MODE K13 CODING NEAREST NEIGHBOUR";
    const char* const deflate = "DEFLATE { LEVEL 1 }";
    // The expected chunks stay within 1 MiB: 13107 rows of 10 doubles take 1,048,560 bytes, and
    // one more row would pass 1,048,576. Frames of two-byte values are cut to 724 x 724, which is
    // 1,048,352 bytes, or grouped by 8 x 256 x 256, exactly 1 MiB. Around the szip block of 8,
    // extents of 4 + 4 give deflate and 5 + 4 give szip. Items without values are contiguous, as a
    // filter needs chunks.
    const std::vector<Case> cases = {
        {Doubles(100, 100), "", "CHUNKED ( 100, 100 )", szip},
        {Doubles(100, 100), "SZIP", "CHUNKED ( 100, 100 )", deflate},
        {Doubles(100, 100), "both", "CONTIGUOUS", "NONE"},
        {Doubles(20000, 10), "", "CHUNKED ( 13107, 10 )", szip},
        {Frames(2, 1024, 1024), "", "CHUNKED ( 1, 724, 724 )", szip},
        {Frames(9, 256, 256), "", "CHUNKED ( 8, 256, 256 )", szip},
        {Ints(4, 4), "", "CHUNKED ( 4, 4 )", deflate},
        {Ints(4, 4), "Deflate", "CHUNKED ( 4, 4 )", "NONE"},
        {Ints(5, 4), "", "CHUNKED ( 5, 4 )", szip},
        {[](DataElement& element) { element.WriteImage("Item", "abcdefgh", 2, 1, 6, false); }, "", "( 1, 2, 3 )",
         deflate},
        {Ints(0, 9), "", "CONTIGUOUS", "NONE"},
        {Bytes(0), "", "CONTIGUOUS", "NONE"},
        {Bytes(9), "", "CHUNKED ( 9 )", szip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases.data());
        const Filer filer = Create();
        c.removed == std::string("both") ? filer->ClearCompression() : filer->RemoveCompression(c.removed);
        c.write(NewMeasurement(*filer));
        // The dump reads the file itself, so the container has to be closed before it.
        Close(*filer);
        EXPECT_THAT(Dump("-p -H -A 0 -g /Data/Item"), AllOf(HasSubstr(c.storage), HasSubstr(c.filter)));
    }
    EXPECT_THAT(Printed(), IsEmpty());
}

TEST_F(Hdf5Layout, SmallAndOddShapesSurviveEverySzipSetting) {
    for (const char* parameters : {"NN,8", "EC,2", "NN,10", "NN,32"}) {
        const Filer filer = CreateToUpdate();
        filer->SetCompression("SZIP", parameters);
        DataElement& element = NewMeasurement(*filer);
        // Widths on both sides of the block sizes 2, 8, 10 and 32 give short rows, partly filled
        // blocks and, with 130, rows of several blocks.
        for (const int rows : {1, 2, 7, 33}) {
            for (const int columns : {1, 2, 3, 7, 9, 31, 130}) {
                const std::string name = std::to_string(rows) + " x " + std::to_string(columns) + " " + parameters;
                const DoubleMatrix2D surface = SampleSurface(1, 0, {0, 0, columns, rows});
                element.WriteDoubleMatrix(name, surface);
                DoubleMatrix2D read;
                element.ReadDoubleMatrix(name, read, nullptr);
                EXPECT_TRUE(SameValues(read, surface)) << name;

                // Only the last byte differs, so an image that loses or shifts its end is noticed.
                // One pixel gives "aab".
                const std::string pixels = std::string(static_cast<std::size_t>(rows * columns * 3 - 1), 'a') + "b";
                element.WriteImage(name + " image", pixels.data(), columns, rows, columns * 3, false);
                std::string image(pixels.size(), '\0');
                element.ReadData(name + " image", image.data(), image.size());
                EXPECT_EQ(image, pixels) << name;
            }
        }
    }
    EXPECT_THAT(Printed(), IsEmpty());
}

TEST_F(Hdf5Layout, AChunkSmallerThanASzipBlockIsDeflated) {
    const Filer filer = Create();
    // With blocks of four, a test of the summed extents alone would admit szip, since 1 + 1 + 3 is
    // above four.
    filer->SetCompression("SZIP", "EC,4");
    // The extents add up to five, but there are three values.
    NewMeasurement(*filer).WriteImage("Item", "abc", 1, 1, 3, false);
    Close(*filer);
    EXPECT_THAT(Dump("-p -H -A 0 -g /Data/Item"), HasSubstr("DEFLATE"));
}

TEST_F(Hdf5Layout, DatasetsCarryTheirTypesAndAttributes) {
    const Filer filer = Create();
    DataElement& element = NewMeasurement(*filer);
    FrameBuffer frames = SampleFrames(10, 2);
    // The acquired count differs from the two frames held, so the dump shows that "Frame Count"
    // comes from this setter and not from the dataset's first extent.
    frames.SetAcquiredFrameCount(40);
    frames.SetScanDirection(ScanDirection::TopDown);
    TestChunker chunker({2, 1}, "abc");
    element.WriteDoubleMatrix("Surface", SampleSurface(1));
    element.WriteIntMatrix("Intensity", SampleIntensity());
    element.WriteFrameBuffer("FrameBuffer", frames);
    element.WriteImage("Image", "abcdefgh", 2, 1, 8, true);
    element.WriteData("Bytes", chunker);
    Close(*filer);

    using Attributes = std::vector<std::pair<std::string, std::string>>;
    // The list is taken by value because the group number, common to these items, is added to it.
    // Comparing the number of attributes makes an unexpected one fail as well as a missing one.
    const auto expect = [&](const std::string& item, const std::vector<std::string>& texts, Attributes attributes) {
        const std::string dump = Dump("-g /Data/" + item);
        for (const std::string& text : texts) EXPECT_THAT(dump, HasSubstr(text));
        attributes.emplace_back("Group Number", "1");
        std::size_t count = 0;
        for (std::size_t at = 0; (at = dump.find("ATTRIBUTE", at + 1)) != std::string::npos;) ++count;
        EXPECT_EQ(count, attributes.size()) << item;
        for (const auto& [name, value] : attributes) {
            const std::size_t data = dump.find("DATA {", dump.find("ATTRIBUTE \"" + name + "\""));
            EXPECT_THAT(dump.substr(data), testing::StartsWith("DATA { (0): " + value + " }")) << name;
        }
    };
    const std::string lateral = R"({ "LateralCat", "Pixels", (1.5e-06) })";
    expect("Surface", {"H5T_IEEE_F64LE DATASPACE SIMPLE { ( 6, 7 ) / ( 6, 7 ) }", "(1,0): 500, 463, 1.79769e+308, 389"},
           {{"Coordinates", "{ 3, 5, 7, 6 }"},
            {"No Data", "1.79769e+308"},
            {"X Converter", lateral},
            {"Y Converter", lateral},
            {"Z Converter", R"({ "HeightCat", "Meters", (6.328e-07, 0.5, 1.25) })"}});
    expect("Intensity", {"H5T_STD_I32LE DATASPACE SIMPLE { ( 6, 7 )", "(1,0): 10, 11, 12"},
           {{"Coordinates", "{ 3, 5, 7, 6 }"},
            {"No Data", "2147483640"},
            {"X Converter", lateral},
            {"Y Converter", lateral},
            {"Z Converter", R"({ "CountsCat", "Counts", () })"}});
    // The dataset covers the allocated window, 12 rows of 8, and not the 6 rows of 7 in its
    // coordinates.
    expect("FrameBuffer", {"H5T_STD_U16LE DATASPACE SIMPLE { ( 2, 12, 8 )", "(1,3,0): 0, 200, 204, 208"},
           {{"Coordinates", "{ 3, 5, 7, 6 }"},
            {"Allocated Window", "{ 0, 4, 8, 12 }"},
            {"Frame Count", "40"},
            {"Element Resolution", "\"Resolution10\""},
            {"Scan Direction", "\"TopDown\""}});
    // Each pixel is stored with its bytes reversed, so "abc" becomes 99, 98, 97. The stride of 8
    // is kept as an attribute, but the two bytes that pad the row are not stored.
    expect("Image", {"H5T_STD_U8LE DATASPACE SIMPLE { ( 1, 2, 3 )", "99, 98, 97, (0,1,0): 102, 101, 100", "STRSIZE 5;"},
           {{"CLASS", "\"IMAGE\""},
            {"IMAGE_VERSION", "\"1.2\""},
            {"INTERLACE_MODE", "\"INTERLACE_PIXEL\""},
            {"IMAGE_COLORMODEL", "\"RGB\""},
            {"IMAGE_SUBCLASS", "\"IMAGE_TRUECOLOR\""},
            {"Image Stride", "8"},
            {"Image Width", "2"}});
    expect("Bytes", {"H5T_STD_U8LE DATASPACE SIMPLE { ( 3 ) / ( 3 ) } DATA { (0): 97, 98, 99 }"},
           {{"Chunker Version", "\"TestChunker 2\""}});
    EXPECT_THAT(Dump("-B -H"), AllOf(HasSubstr("SUPERBLOCK_VERSION 0"), Not(HasSubstr("DataTypes"))));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
