// A filer in a forked child, which shares its parent's open file and locks: it writes nothing there, and the parent
// goes on as if there had been no child.

#include "tests/support/OwnFilers.h"
#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

constexpr std::string_view elsewhere = "another process";

class ForkedWriter : public StorageTest, public testing::WithParamInterface<const char*> {
protected:
    // Not every format keeps a window's place or has a code for points without data.
    const DoubleMatrix2D parents = SampleSurface(1e-9, 0, Window2D(0, 0, 7, 6), false);
    const DoubleMatrix2D childs = SampleSurface(1e-9, 1, Window2D(0, 0, 7, 6), false);
};

INSTANTIATE_TEST_SUITE_P(, ForkedWriter, testing::ValuesIn(fixedHeaderFormats));

TEST_P(ForkedWriter, AChildsWriteAndCloseFailAndLeaveTheParentsFileToIt) {
    const Path path = Scratch();
    const auto filer = Open(GetParam(), path, DataFiler::Create);
    ExpectChild(
        [&] {
            DataElement* const element = filer->CreateElement("Measurement", DataElementCategory::Measurement);
            auto* const measurement = dynamic_cast<MeasurementElement*>(element);
            if (measurement == nullptr) return ChildFailed(Succeeded(*filer));
            measurement->WriteMeasurement(&childs, noIntensity, nullptr);
            if (const int failed = ChildFailed(Failed(*measurement, StatusCode::WriteFailed, elsewhere))) return failed;
            filer->Close();
            return ChildFailed(Failed(*filer, StatusCode::WriteFailed, elsewhere));
        },
        ChildEnd::Exit);
    EXPECT_EQ(ReadBytes(path), "");

    NewMeasurement(*filer).WriteMeasurement(&parents, noIntensity, nullptr);
    EXPECT_TRUE(Succeeded(MeasurementOf(*filer)));
    Close(*filer);
    const auto reader = Open(GetParam(), path);
    EXPECT_EQ(reader->GetElement(DataElementCategory::Sequence), nullptr);
    EXPECT_TRUE(SameValues(ReadSurface(GetParam(), path), parents, 1e-9));
}

using ForkedHeaderChange = StorageTest;

TEST_F(ForkedHeaderChange, IsNotWrittenByTheChildsCloseDestructorOrExit) {
    // A changed header is pending in the child; the parent changes it too, after the child has ended.
    enum class Ending { Close, Destructor, ExitOnly };
    for (const Ending ending : {Ending::Close, Ending::Destructor, Ending::ExitOnly}) {
        SCOPED_TRACE(static_cast<int>(ending));
        const Path path = CopyOfSample("classic-2-sequence.bin");
        const std::string before = ReadBytes(path);
        std::unique_ptr<DataFiler> filer = Open("Legacy", path, DataFiler::ReadWrite);
        DataAttributes& header = *SequenceOf(*filer).GetElement(0)->GetAttributes();
        ExpectChild(
            [&] {
                header.SetAttribute("attr.comment", std::string("child"));
                if (const int failed = ChildFailed(Succeeded(header))) return failed;
                if (ending == Ending::Close) {
                    filer->Close();
                    return ChildFailed(Failed(*filer, StatusCode::WriteFailed, elsewhere));
                }
                if (ending == Ending::Destructor) filer.reset();
                return EXIT_SUCCESS;
            },
            ChildEnd::Exit);
        EXPECT_EQ(ReadBytes(path), before);

        header.SetAttribute("attr.comment", std::string("parent"));
        Close(*filer);
        const auto reader = Open("Legacy", path);
        EXPECT_EQ(SequenceOf(*reader).GetElement(0)->GetAttributes()->GetAttribute("attr.comment", std::string()),
                  "parent");
    }
}

class ForkedHolder : public StorageTest, public testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(, ForkedHolder,
                         testing::Values("HDF5", "Legacy", "CodeV", "SDF", "AdePhaseShift", "XYZ", "Ascii"));

TEST_P(ForkedHolder, ThatLivesOnKeepsNoLockOnceTheParentHasClosed) {
    const Path path = Scratch();
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, Window2D(0, 0, 7, 6), false);
    auto filer = Open(GetParam(), path, DataFiler::Create);
    NewMeasurement(*filer).WriteMeasurement(&surface, noIntensity, nullptr);
    const IdleChild child;
    Close(*filer);
    // The child still shares the open file: a reader, a writer and a creator of the parent's own go on.
    EXPECT_TRUE(SameValues(ReadSurface(GetParam(), path), surface, 1e-9));
    Close(*Open(GetParam(), path, DataFiler::ReadWrite));
    WriteSurface(GetParam(), path, surface);
}
}  // namespace
}  // namespace Vosk::Dodivizod::Tests
