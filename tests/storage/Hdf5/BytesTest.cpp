/*
 * Checks the transfer of raw bytes into and out of data items: through a chunker, which deals out
 * the pieces, through a plain buffer, from an imported file and as an image. The tests work on one
 * new measurement. A transfer must move whole data points and exactly the size of the item; its
 * outcome appears in the status of the element and is also handed to the chunker, which records it
 * in endings.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::ElementsAre;

class Hdf5Bytes : public ContainerTest {
protected:
    // Sizes the buffer by what the element reports and takes the item whole. A failed read fails
    // the test here.
    std::string Read(const std::string& name) {
        std::string bytes(element_.GetDataSize(name), '\0');
        element_.ReadData(name, bytes.data(), bytes.size());
        EXPECT_TRUE(Succeeded(element_));
        return bytes;
    }

    Filer filer_ = CreateToUpdate();
    // Belongs to filer_, which is declared first and so exists when this is set.
    DataElement& element_ = NewMeasurement(*filer_);
};

TEST_F(Hdf5Bytes, AnyItemReadsInChunksOfAnySize) {
    const FrameBuffer frames = SampleFrames(12);
    element_.WriteFrameBuffer("Frames", frames);
    // 576 bytes in data points of two bytes each.
    const std::string expected(reinterpret_cast<const char*>(frames.GetRawFrame<std::uint16_t>(0)), 3 * 12 * 8 * 2);
    for (const std::uint64_t size : {2U, 14U, 16U, 50U, 192U, 398U, 576U}) {
        // The remainder comes first, so later chunks start off the usual boundaries: for 50 it is
        // 26 bytes and then eleven chunks of 50. For 16 the remainder is 0 and the transfer opens
        // with an empty chunk.
        std::vector<std::uint64_t> sizes(expected.size() / size, size);
        sizes.insert(sizes.begin(), expected.size() % size);
        TestChunker chunker(sizes);
        element_.ReadData("Frames", chunker);
        EXPECT_EQ(chunker.bytes, expected) << size;
        EXPECT_EQ(chunker.announcedSize, expected.size());
        // The end is announced once, with status 0.
        EXPECT_THAT(chunker.endings, ElementsAre(0));
    }

    std::string buffer(578, 'x');
    element_.ReadData("Frames", buffer.data(), 578);
    // More than the 576 bytes there are.
    EXPECT_EQ(Code(element_), 34);
    element_.ReadData("Frames", buffer.data(), 7);
    // Seven bytes would cut a point of two bytes in half.
    EXPECT_TRUE(Failed(element_, 5, "integral number of data points"));
    element_.ReadData("Frames", buffer.data(), 250);
    // Reading less than the item is allowed and leaves the rest of the buffer alone; the refused
    // reads before it have not touched that rest either.
    EXPECT_EQ(buffer, expected.substr(0, 250) + std::string(328, 'x'));
}

TEST_F(Hdf5Bytes, TheFirstFailureOfATransferIsItsOutcome) {
    using Case = std::pair<std::vector<std::uint64_t>, const char*>;
    // The chunker has ten bytes to give: 4 + 7 is one too many, and 4 alone leaves six missing.
    // Neither leaves an item behind.
    for (const auto& [sizes, message] : {Case{{4, 7}, "is providing too much"}, {{4}, "did not provide enough"}}) {
        TestChunker chunker(sizes, "0123456789");
        element_.WriteData("Item", chunker);
        EXPECT_TRUE(Failed(element_, 5, message));
        EXPECT_THAT(chunker.endings, ElementsAre(5));
        EXPECT_FALSE(element_.HasData("Item"));
    }
    element_.WriteIntMatrix("Item", IntMatrix2D(0, 0, 2, 2));
    // The matrix has four ints, 16 bytes: 8 + 12 asks for too much and 8 for too little. 6 + 10
    // has the right sum, but 6 splits an int.
    for (const auto& [sizes, message] :
         {Case{{8, 12}, "is requesting too much"}, {{8}, "did not request enough"}, {{6, 10}, "integral number"}}) {
        TestChunker chunker(sizes);
        element_.ReadData("Item", chunker);
        EXPECT_TRUE(Failed(element_, 5, message));
        EXPECT_THAT(chunker.endings, ElementsAre(5));
    }
    // These sizes are right, so the chunker's own answer is what ends the transfer, and its code
    // is passed on.
    TestChunker refusing({8, 8});
    refusing.putAnswer = Status::Error(StatusCode::NotSupported);
    element_.ReadData("Item", refusing);
    EXPECT_EQ(Code(element_), 31);
    EXPECT_THAT(refusing.endings, ElementsAre(31));
}

TEST_F(Hdf5Bytes, AnExceptionOfTheChunkerBecomesAStatus) {
    // Both calls below use this one chunker, so its endings hold the codes of the write and the
    // read in turn.
    struct Throwing : TestChunker {
        using TestChunker::TestChunker;
        bool NextChunk() override { throw std::runtime_error("The camera is gone"); }
    } chunker({3}, "abc");
    element_.WriteData("Item", chunker);
    EXPECT_EQ(Code(element_), 39);
    EXPECT_FALSE(element_.HasData("Item"));
    // The read needs an item to work on, and of the matching size, so that the exception is its
    // sole failure.
    element_.WriteData("Item", "abc", 3);
    element_.ReadData("Item", chunker);
    EXPECT_EQ(Code(element_), 35);
    EXPECT_THAT(chunker.endings, ElementsAre(39, 35));
}

TEST_F(Hdf5Bytes, ImportsAFileOfSeveralPieces) {
    // An odd size leaves a shorter last piece for whatever even size the pieces have.
    const std::string content = SomeBytes(9'000'001);
    WriteBytes(Scratch("größe"), content);
    WriteBytes(Scratch("empty"), "");
    element_.ImportFile("Large", Scratch("größe").string());
    // Compared outside EXPECT_EQ, which would print nine million bytes on a failure.
    EXPECT_TRUE(Read("Large") == content);
    element_.ImportFile("Empty", Scratch("empty").wstring());
    EXPECT_EQ(Read("Empty"), "");

    element_.ImportFile("Empty", Scratch("empty").wstring());
    // A second import does not replace an item that exists.
    EXPECT_TRUE(Failed(element_, 16, "Empty"));
    element_.ImportFile("Other", Scratch("missing").string());
    EXPECT_EQ(Code(element_), 21);
    // This device can be opened but has no end, so it must be refused rather than read.
    element_.ImportFile("Other", std::string("/dev/zero"));
    EXPECT_EQ(Code(element_), 35);
    EXPECT_FALSE(element_.HasData("Other"));
}

// Swapping turns around the three bytes of a pixel, here abc into cba.
TEST_F(Hdf5Bytes, ImagesKeepTheirGeometryAndSwapInACopy) {
    // A string literal lies in memory that cannot be written.
    const char* const pixels = "abcdef12345ghijkl67890";
    // The second pass writes to an item that exists already, which is allowed for an image.
    for (int pass = 0; pass < 2; ++pass) {
        element_.WriteImage("Image", pixels, 2, 2, 11, true);
        EXPECT_TRUE(Succeeded(element_));
    }
    // A row of 11 bytes holds three whole pixels, so nine bytes of each are stored, all swapped,
    // and the last two are dropped. The stride is still reported as 11.
    EXPECT_EQ(Read("Image"), "cbafed321ihglkj876");
    EXPECT_EQ(element_.GetImageWidth("Image"), 2);
    EXPECT_EQ(element_.GetImageHeight("Image"), 2);
    EXPECT_EQ(element_.GetImageStride("Image"), 11);

    std::string buffer(22, '.');
    // Height, stride and width are checked in this order: each call corrects the value refused
    // before.
    element_.ReadImage("Image", buffer.data(), 3, 1, 12, true);
    EXPECT_TRUE(Failed(element_, 35, "The height parameter"));
    element_.ReadImage("Image", buffer.data(), 3, 2, 12, true);
    EXPECT_TRUE(Failed(element_, 35, "The stride parameter"));
    element_.ReadImage("Image", buffer.data(), 3, 2, 11, true);
    EXPECT_TRUE(Failed(element_, 35, "The width parameter"));
    element_.ReadImage("Image", buffer.data(), 2, 2, 11, true);
    // Just the two pixels of the width are swapped back. The third comes as stored, 321, and the
    // two bytes at the end of each row stay as they were.
    EXPECT_EQ(buffer, "abcdef321..ghijkl876..");

    // Four pixels need 12 bytes, more than the stride of 11.
    element_.WriteImage("Other", pixels, 4, 2, 11, false);
    EXPECT_EQ(Code(element_), 22);
    element_.WriteImage("Other", nullptr, 2, 2, 11, false);
    EXPECT_TRUE(Failed(element_, 1, "data.data"));
    element_.WriteData("Other", pixels, 22);
    // Plain data has no geometry to report, whatever its size.
    EXPECT_EQ(element_.GetImageWidth("Other"), 0);
    EXPECT_TRUE(Failed(element_, 10, "Other"));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
