// A container filer in a forked child, which shares its parent's open file: neither the filer nor the library's exit
// handlers write the file there, and the parent goes on as if there had been no child.

#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using ForkedContainer = ContainerTest;

// The four endings cover the ways a child can let go of the filer: an explicit Close after a
// write, destruction, and two kinds of process exit with the filer still open.
TEST_F(ForkedContainer, TheChildWritesNothingAndTheParentGoesOn) {
    // The child has a pending change of an attribute, and a new member for the first way.
    enum class Ending { WriteAndClose, Destructor, Exit, QuickExit };
    for (const Ending ending : {Ending::WriteAndClose, Ending::Destructor, Ending::Exit, Ending::QuickExit}) {
        SCOPED_TRACE(static_cast<int>(ending));
        // A new sample for each ending keeps the member that the parent adds below out of the next
        // pass.
        UseSample("container-sequence.h5");
        Filer filer = OpenToUpdate();
        SequenceElement& sequence = SequenceOf(*filer);
        // Taken after the filer is open, so that only what the child does can make a difference.
        const std::string before = ReadBytes(Scratch());
        ExpectChild(
            [&] {
                DataAttributes& attributes = *sequence.GetElement(1)->GetAttributes();
                // Setting an attribute succeeds even in the child because it only becomes pending;
                // the refusal comes with the first real write.
                attributes.SetAttribute("Comment", std::string("child"));
                if (const int failed = ChildFailed(Succeeded(attributes))) return failed;
                if (ending == Ending::WriteAndClose) {
                    auto* const member = dynamic_cast<MeasurementElement*>(
                        filer->CreateElement(&sequence, "Member", DataElementCategory::Measurement));
                    if (member == nullptr) return ChildFailed(Succeeded(*filer));
                    // Variant 7 is none of the variants 0 to 3 expected below, so a surface
                    // leaking from the child would show.
                    const DoubleMatrix2D surface = SampleSurface(1e-9, 7);
                    member->WriteMeasurement(&surface, noIntensity, nullptr);
                    if (const int failed = ChildFailed(Failed(*member, StatusCode::WriteFailed, "another process")))
                        return failed;
                    filer->Close();
                    return ChildFailed(Failed(*filer, StatusCode::WriteFailed, "another process"));
                }
                // Resets the child's copy of the pointer; the parent's filer is untouched, since a
                // fork duplicates memory.
                if (ending == Ending::Destructor) filer.reset();
                return EXIT_SUCCESS;
            },
            ending == Ending::QuickExit ? ChildEnd::QuickExit : ChildEnd::Exit);
        EXPECT_EQ(ReadBytes(Scratch()), before);

        const DoubleMatrix2D added = SampleSurface(1e-9, 3);
        NewMeasurement(*filer, &sequence).WriteMeasurement(&added, noIntensity, nullptr);
        EXPECT_TRUE(Succeeded(sequence));
        sequence.GetElement(1)->GetAttributes()->SetAttribute("Comment", std::string("parent"));
        Reopen(*filer);
        ASSERT_TRUE(Succeeded(*filer));
        SequenceElement& stored = SequenceOf(*filer);
        // Three members of the sample plus the parent's one; the child's "Member" must not be
        // counted.
        ASSERT_EQ(stored.GetCount(), 4);
        for (int index = 0; index < 4; ++index) {
            DoubleMatrix2D surface;
            dynamic_cast<MeasurementElement&>(*stored.GetElement(index)).ReadSurface(surface, nullptr);
            EXPECT_TRUE(SameValues(surface, SampleSurface(1e-9, index), 1e-20)) << index;
        }
        ExpectSampleFields(*stored.GetElement(0)->GetAttributes(), "container-sequence.fields");
        // Had the child's pending change reached the file or the parent, "child" could appear
        // here.
        EXPECT_EQ(stored.GetElement(1)->GetAttributes()->GetAttribute("Comment", std::string()), "parent");
        Close(*filer);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
