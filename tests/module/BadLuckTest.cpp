// Cut files, a full disk, too little memory and long use.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include <hdf5.h>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

/// The values of the items that read with success, by element and item.
using Content = std::map<std::pair<int, std::string>, std::vector<double>>;

// The values of a window go in row by row after those already there, so several frames end up in
// one list. The list keeps no shape: 2 rows of 3 and 3 rows of 2 compare equal if their values
// follow in the same order.
template <class T>
void AppendValues(std::vector<double>& values, const DataWindow2D<T>& window) {
    for (int row = 0; row < window.Height(); ++row)
        values.insert(values.end(), window.Row(row).begin(), window.Row(row).end());
}

// The reported type picks the reader, and whatever is neither kind of matrix, an item that the
// element lacks included, goes to the frame reader. The outcome stays in the element's status, so
// the caller has to look at that before it uses the values.
std::vector<double> ReadItem(DataElement& element, const std::string& name) {
    std::vector<double> values;
    const ElementDataType type = element.GetDataType(name);
    if (type == ElementDataType::DoubleMatrix) {
        DoubleMatrix2D matrix;
        element.ReadDoubleMatrix(name, matrix, nullptr);
        AppendValues(values, matrix);
    } else if (type == ElementDataType::IntMatrix) {
        IntMatrix2D matrix;
        element.ReadIntMatrix(name, matrix, nullptr);
        AppendValues(values, matrix);
    } else {
        FrameBuffer frames;
        // Asking for 16 bits keeps the frames in step with the `std::uint16_t` that `GetFrame` is
        // called with below.
        element.ReadFrameBuffer(name, frames, ElementRes::Resolution16, nullptr);
        for (int index = 0; index < frames.GetNumberOfFrames(); ++index)
            AppendValues(values, frames.GetFrame<std::uint16_t>(index, frames));
    }
    return values;
}

// Walks the members of the filer's sequence if it has one, or else the filer's own elements, and
// stops at the first index that gives null. A file that gives no element therefore yields an empty
// map, without an error of its own.
Content ContentOf(DataFiler& filer) {
    auto* const sequence = dynamic_cast<SequenceElement*>(filer.GetElement(DataElementCategory::Sequence));
    Content content;
    for (int index = 0;
         DataElement* const element = sequence != nullptr ? sequence->GetElement(index) : filer.GetElement(index);
         ++index) {
        for (const char* name :
             {"Surface", "Intensity", "FrameBuffer", "Peak Frame", "Contrast", "Mask", "Dispersion Region Map"}) {
            // The status is taken straight after the read that it belongs to, before the next name
            // is tried. An item that fails is left out, so a missing key means a failed read,
            // while an empty list means a read that succeeded without values.
            std::vector<double> values = ReadItem(*element, name);
            if (Succeeded(*element)) content[{index, name}] = std::move(values);
        }
    }
    return content;
}

/// Whatever `Open` says, as a careless host would.
Content ReadContent(DataFiler& filer, const Path& path) {
    filer.Open(path.wstring(), DataFiler::ReadOnly);
    Content content = ContentOf(filer);
    filer.Close();
    return content;
}

using CutFiles = StorageTest;

// Whatever still reads from a cut file must equal what the whole file gave, and an item that fails
// is simply missing from the map. An item that the whole file did not give makes `at` throw, which
// fails the test as well.
TEST_F(CutFiles, GiveAStatusOrTheRightValuesAtEveryLength) {
    const StackTraceUtil::Silence silence;
    std::vector<std::pair<std::string, std::string>> samples = {
        {"Legacy", "classic-2-sequence.bin"},
        {"Legacy", "classic-3-frames.bin"},
        {"Legacy", "swli-2.bin"},
        {"Legacy", "swli-4.bin"},
        {"AdePhaseShift", "ade-8-bit.bin"},
        {"Ascii", "ascii-2-frames.txt"},
    };
    for (const Format& format : formats) samples.emplace_back(format.name, format.sample);

    for (const auto& [format, sample] : samples) {
        const auto filer = NewFiler(format);
        const Path path = CopyOfSample(sample);
        const std::string bytes = ReadBytes(path);
        const Content whole = ReadContent(*filer, path);
        // With nothing read from the whole sample, the loop below could pass without comparing a
        // value.
        ASSERT_FALSE(whole.empty()) << sample;
        // Nothing follows the last number of a CODE V grid, so a cut inside it leaves a valid file.
        const std::size_t lastNumber =
            format == "CodeV" ? bytes.find_last_of(' ', bytes.find_last_of("0123456789")) : bytes.size();

        // The condition lowers `size` before the body runs, so the first cut is at `lastNumber`,
        // or one byte short of the whole file for the other formats. In the text "1 22 333" the
        // last space is at 4, and the first cut leaves "1 22". The sizes only fall, so one copy
        // serves all cuts and stays a prefix of the sample.
        for (std::size_t size = std::min(lastNumber + 1, bytes.size()); size-- > 0;) {
            resize_file(path, size);
            for (const auto& [item, values] : ReadContent(*filer, path)) {
                ASSERT_EQ(values, whole.at(item)) << sample << " cut to " << size << ": " << item.second;
            }
        }
    }
}

/// Whether every step reported success.
bool TryToWrite(DataFiler& filer, const Path& path, const std::function<bool(DataFiler&)>& write) {
    // `write` runs only after a successful open, but the close runs in any case. Its status counts
    // too, since a filer may store bytes as late as that.
    filer.Open(path.wstring(), DataFiler::Create);
    const bool written = Succeeded(filer) && write(filer);
    filer.Close();
    return written && Succeeded(filer);
}

// A write without a limit gives the size and the content to expect. The write is then repeated
// with room for 0 bytes, 1 byte and so on up to the full size, and only the last may report
// success. This needs a `write` that gives the same number of bytes each time.
void ExpectEveryLackOfRoomReported(DataFiler& filer, const Path& path, const std::function<bool(DataFiler&)>& write) {
    const StackTraceUtil::Silence silence;
    ASSERT_TRUE(TryToWrite(filer, path, write));
    const Content expected = ReadContent(filer, path);
    ASSERT_FALSE(expected.empty());
    const std::uintmax_t size = file_size(path);
    for (std::uintmax_t room = 0; room <= size; ++room) {
        // The lambda ends the life of `limit` before the assertion and the next round.
        const bool reportedSuccess = [&] {
            const DiskLimit limit(room);
            return TryToWrite(filer, path, write);
        }();
        ASSERT_EQ(reportedSuccess, room == size) << "with room for " << room << " of " << size << " bytes";
    }
    // The last round had room for the whole file, so the path must hold the full content again.
    // The write to another path shows that the filer still works after all the refusals.
    EXPECT_EQ(ReadContent(filer, path), expected);
    const Path another = path.parent_path() / "another";
    ASSERT_TRUE(TryToWrite(filer, another, write));
    EXPECT_EQ(ReadContent(filer, another), expected);
}

TEST_P(EveryFormat, AFullDiskIsReportedWhereverItStrikes) {
    ExpectInFreshProcess([&] {
        const DoubleMatrix2D surface = PlainSurface();
        const FrameBuffer frames = SampleFrames(12);
        ExpectEveryLackOfRoomReported(*NewFiler(format), Scratch(), [&](DataFiler& filer) {
            auto* const element =
                dynamic_cast<MeasurementElement*>(filer.CreateElement("Part", DataElementCategory::Measurement));
            if (element != nullptr) element->WriteMeasurement(&surface, &frames, nullptr);
            return element != nullptr && Succeeded(*element);
        });
        // This leaves the lambda, so the acquisitions below are written for the classic format
        // alone.
        if (format != "Legacy") return;

        const IntMatrix2D map = SampleIntensity();
        ExpectEveryLackOfRoomReported(*NewFiler(format), Scratch(), [&](DataFiler& filer) {
            AcquisitionElement& element = NewAcquisition(filer);
            element.WriteAcquisition({.frameBuffer = &frames});
            // The second write adds to the element that the first one filled. It is skipped after
            // a failure, so that it can't replace the status that has to be reported.
            if (Succeeded(element)) element.WriteAcquisition({.peakFrame = &map, .mask = &map});
            return static_cast<bool>(Succeeded(element));
        });
    });
}

using NoRoom = StorageTest;

TEST_F(NoRoom, AFailedAppendToAClassicSequenceLeavesTheEarlierMeasurementsReadable) {
    ExpectInFreshProcess([&] {
        const StackTraceUtil::Silence silence;
        const DoubleMatrix2D surface = SampleSurface();
        const auto write = [&](MeasurementElement& added) {
            added.WriteMeasurement(&surface, noIntensity, nullptr);
            return static_cast<bool>(Succeeded(added));
        };
        const Path path = CopyOfSample("classic-2-sequence.bin");
        const Path whole = Scratch("appended");
        copy_file(path, whole);
        const auto reader = NewFiler("Legacy");
        const Content before = ReadContent(*reader, path);
        ASSERT_FALSE(before.empty());
        {
            // An append without a limit, on a copy, gives the content to expect and the number of
            // bytes that an append needs. The block ends the filer's life before the copy is read
            // and measured.
            const auto filer = Open("Legacy", whole, DataFiler::ReadWrite);
            ASSERT_TRUE(write(NewMeasurement(*filer, &SequenceOf(*filer))));
        }
        const Content after = ReadContent(*reader, whole);
        ASSERT_GT(after.size(), before.size());
        const std::uintmax_t size = file_size(path);
        const std::uintmax_t needed = file_size(whole) - size;

        for (std::uintmax_t room = 0; room <= needed; ++room) {
            const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
            // The measurement is created before the limit is set, so the lack of room strikes in
            // the write itself. The limit is for the whole file, hence the old size plus `room`.
            MeasurementElement& added = NewMeasurement(*filer, &SequenceOf(*filer));
            const bool written = [&] {
                const DiskLimit limit(size + room);
                return write(added);
            }();
            ASSERT_EQ(written, room == needed) << "with room for " << room << " of " << needed << " bytes";
            // Checked twice: through the filer that met the failure, while it is still open, and
            // after its close through another one. The close runs without the limit, so it has
            // room for what it stores.
            ASSERT_EQ(ContentOf(*filer), written ? after : before) << "with room for " << room;
            Close(*filer);
            ASSERT_EQ(ReadContent(*reader, path), written ? after : before) << "with room for " << room;
            // The close stores the refused member's header without data, as after any refused write.
            if (!written) {
                ASSERT_EQ(file_size(path), size + 834) << "with room for " << room;
                // Cutting the file back gives the next round the same start. The round that
                // succeeds is the last one and needs no cut.
                resize_file(path, size);
            }
        }
    });
}

TEST_P(EveryFormat, ASurfaceBeyondTheAddressSpaceGivesAStatus) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "A sanitizer needs the whole address space";
#endif
    // The surface has 2100 * 2048 values, which at 8 bytes each take 34,406,400 bytes, while the
    // limit below leaves 12,582,912 to spare. The file is written and opened before that, so that
    // neither uses up the spare room.
    ExpectInFreshProcess([&] {
        WriteSurface(format, Scratch(), MakeSurface({0, 0, 2100, 2048}, [](int, int) { return 1e-7; }));
        const auto filer = Open(format, Scratch());
        MeasurementElement& element = MeasurementOf(*filer);

        rlim_t pages = 0;
        // The first number in `statm` is the size of the process's address space in pages. With
        // 50,000 pages of 4096 bytes the limit becomes 204,800,000 + 12,582,912 bytes.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t bytes = pages * static_cast<rlim_t>(getpagesize()) + (12 << 20);
        // The hard limit is lowered too, and an ordinary process can't raise it again, so this
        // must stay in a process of its own.
        const rlimit limit{bytes, bytes};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

        DoubleMatrix2D surface;
        element.ReadSurface(surface, nullptr);
        EXPECT_TRUE(Failed(element, StatusCode::OutOfMemory));
        // The same element must still serve a small window after the failure.
        element.ReadSurface(surface, &sampleWindow);
        EXPECT_TRUE(SameValues(surface, MakeSurface(sampleWindow, [](int, int) { return 1e-7; }), 1e-10));
    });
}

/// The library numbers the identifiers of each type in turn, so two probes enclose all that were made between them.
std::array<hid_t, 3> ProbeIdentifiers() {
    // One probe each for dataspaces, property lists and datatypes. They are released at once, so
    // the numbers returned serve as marks and not as handles.
    const std::array probes = {H5Screate(H5S_SCALAR), H5Pcreate(H5P_FILE_ACCESS), H5Tcopy(H5T_NATIVE_INT)};
    for (const hid_t probe : probes) H5Idec_ref(probe);
    return probes;
}

TEST_P(EveryFormat, AThousandRoundsLeaveNoDescriptorOrIdentifier) {
    const DoubleMatrix2D surface = PlainSurface();
    const auto filer = NewFiler(format);
    const auto round = [&] {
        return TryToWrite(*filer, Scratch(),
                          [&](DataFiler&) {
                              MeasurementElement& element = NewMeasurement(*filer);
                              element.GetAttributes()->SetAttribute("Comment", "one of many");
                              element.WriteMeasurement(&surface, noIntensity, nullptr);
                              return static_cast<bool>(Succeeded(element));
                          }) &&
               ReadContent(*filer, Scratch()).size() == 1;
    };
    const auto descriptors = [] { return std::ranges::distance(std::filesystem::directory_iterator("/proc/self/fd")); };
    // The first round comes before the counts, so that what is opened once and kept for good is
    // not taken for a leak.
    ASSERT_TRUE(round());
    const auto descriptorsBefore = descriptors();
    const auto first = ProbeIdentifiers();

    for (int count = 0; count < 1000; ++count) ASSERT_TRUE(round());

    EXPECT_EQ(descriptors(), descriptorsBefore);
    // This counts open files, groups, datasets and attributes. The loop below covers the three
    // types of the probes by testing each number from the first mark up to the last, where a
    // result above 0 would mean an identifier still in use.
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE | H5F_OBJ_GROUP | H5F_OBJ_DATASET | H5F_OBJ_ATTR), 0);
    const auto last = ProbeIdentifiers();
    for (std::size_t type = 0; type < first.size(); ++type) {
        for (hid_t id = first[type]; id < last[type]; ++id)
            ASSERT_LE(H5Iis_valid(id), 0) << "of type " << H5Iget_type(id);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
