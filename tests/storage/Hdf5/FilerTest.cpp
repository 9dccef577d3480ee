/*
 * Exercises the filer as a host would: reading and extending sample files, access modes, sharing,
 * refusals, compression settings and the summary of data contexts. Most tests change a scratch
 * file in one session and check it after reopening, so that the expectations rest on what was
 * stored and not on what the filer still remembers. Failures are checked by status code, some also
 * by message or by what was printed, and several tests end by checking that nothing was printed at
 * all.
 */
#include <thread>

#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Category = DataElementCategory;

using Hdf5Filer = ContainerTest;

TEST_F(Hdf5Filer, ReadsTheMeasurementSampleAndPrintsNothing) {
    const Filer filer(DataFilerFactory::Open(SamplePath("container-measurement.h5").wstring(), DataFiler::ReadOnly));
    ASSERT_TRUE(filer);
    EXPECT_EQ(filer->GetDataAttributes()->GetAttribute("Site", std::wstring()), L"Zürich µ-lab");
    EXPECT_EQ(filer->GetDataElementCategories(), 1U);
    MeasurementElement& element = MeasurementOf(*filer);
    EXPECT_EQ(element.GetName(), "Wafer 1");
    ExpectSampleFields(*element.GetAttributes(), "container-measurement.fields");
    EXPECT_EQ(element.GetAttributes()->GetAttribute("Group Number", 0), 1);
    PropertyBag stage;
    element.GetAttributes()->GetAttribute("Stage", stage, false, true);
    EXPECT_THAT(NamesIn(stage), ElementsAre("X"));
    EXPECT_EQ(std::get<double>(*stage.Find("X")), 2174.25);
    EXPECT_EQ(element.GetDataType("Surface"), ElementDataType::DoubleMatrix);
    EXPECT_EQ(element.GetDataType("Intensity"), ElementDataType::IntMatrix);
    // 6 rows of 7 columns of 8-byte doubles, 336 bytes.
    EXPECT_EQ(element.GetSurfaceDataSize(), 6U * 7 * 8);

    DoubleMatrix2D surface;
    element.ReadSurface(surface, nullptr);
    EXPECT_TRUE(SameValues(surface, SampleSurface(), 1e-20));
    EXPECT_EQ(surface.GetXUnitManager().GetConverter()->GetParameter(0), 1.5e-6);
    EXPECT_EQ(surface.GetZUnitManager().GetConverter()->GetParameter(0), sampleWavelength);
    IntMatrix2D intensity;
    element.ReadIntensity(intensity, nullptr);
    EXPECT_TRUE(SameValues(intensity, SampleIntensity()));
    Close(*filer);
    EXPECT_THAT(Printed(), IsEmpty());
}

TEST_F(Hdf5Filer, ReadsAndExtendsTheSequenceSample) {
    UseSample("container-sequence.h5");
    const Filer filer = OpenToUpdate();
    // The last argument continues the series of the sample's members 0 to 2, so one loop below can
    // check the old members and the new one alike.
    const DoubleMatrix2D added = SampleSurface(1e-9, 3);
    NewMeasurement(*filer, &SequenceOf(*filer)).WriteMeasurement(&added, noIntensity, nullptr);
    Reopen(*filer);

    SequenceElement& sequence = SequenceOf(*filer);
    ASSERT_EQ(sequence.GetCount(), 4);
    const auto member = [&](int index) -> auto& {
        return dynamic_cast<MeasurementElement&>(*sequence.GetElement(index));
    };
    for (int index = 0; index < 4; ++index) {
        DoubleMatrix2D surface;
        member(index).ReadSurface(surface, nullptr);
        EXPECT_TRUE(SameValues(surface, SampleSurface(1e-9, index), 1e-20)) << index;
    }
    ExpectSampleFields(*member(0).GetAttributes(), "container-sequence.fields");
    // The group number is not the position in the sequence: the member at index 3 has number 5.
    EXPECT_EQ(member(3).GetAttributes()->GetAttribute("Group Number", 0), 5);
    FrameBuffer frames;
    member(1).ReadFrameBuffer(frames, nullptr);
    EXPECT_TRUE(SameFrames(frames, SampleFrames(12)));
    EXPECT_THAT(Printed(), IsEmpty());
}

/// The elements of the file, each sequence followed by its members.
std::vector<DataElement*> ElementsOf(DataFiler& filer) {
    // Goes one level deep: a sequence within a sequence would be listed, but its own members would
    // not.
    std::vector<DataElement*> elements;
    for (int index = 0; std::cmp_less(index, filer.GetElementCount()); ++index) {
        DataElement* const element = filer.GetElement(index);
        elements.push_back(element);
        if (auto* const sequence = dynamic_cast<SequenceElement*>(element)) {
            for (int member = 0; member < sequence->GetCount(); ++member)
                elements.push_back(sequence->GetElement(member));
        }
    }
    return elements;
}

// Five sessions run on the same file, so growth that adds up from one session to the next would
// show as well as a single changed byte.
TEST_F(Hdf5Filer, ASessionThatChangesNothingLeavesTheFileByteForByte) {
    for (const char* sample : {"container-measurement.h5", "container-sequence.h5", "container-without-table.h5"}) {
        SCOPED_TRACE(sample);
        UseSample(sample);
        // A file without a table gets one at its first update, from the tree rebuilt from its groups.
        if (std::string_view(sample) == "container-without-table.h5") Close(*OpenToUpdate());
        // Taken only now, because the update above changes a file that has no table; the sessions
        // below are compared with the state after it.
        const std::string stored = ReadBytes(Scratch());
        std::vector<std::uintmax_t> sizes;
        std::vector<bool> unchanged;
        for (int session = 0; session < 5; ++session) {
            const Filer filer = OpenToUpdate();
            // Settings that store nothing, values set as they are, and reads.
            filer->SetCompression("Deflate", "9");
            filer->RemoveCompression("SZIP");
            DataContext context;
            filer->GetDataContext(context);
            EXPECT_GT(filer->GetMetaDataRoot()->GetLinkCount(), 0);
            for (DataElement* element : ElementsOf(*filer)) {
                DataAttributes& attributes = *element->GetAttributes();
                // Without this check an element that lacks the number would be given the default
                // 0, which is a real change.
                if (attributes.HasAttribute("Group Number")) {
                    attributes.SetAttribute("Group Number", attributes.GetAttribute("Group Number", 0));
                }
                DoubleMatrix2D surface;
                if (element->HasData("Surface")) element->ReadDoubleMatrix("Surface", surface, nullptr);
                EXPECT_TRUE(Succeeded(*element));
            }
            Close(*filer);
            // Size and equality are noted per session and judged after the loop, so a failure
            // shows the whole run of five, and with it whether the file grew once or every time.
            sizes.push_back(std::filesystem::file_size(Scratch()));
            unchanged.push_back(ReadBytes(Scratch()) == stored);
        }
        EXPECT_THAT(sizes, testing::Each(stored.size()));
        EXPECT_THAT(unchanged, testing::Each(true));
    }
    EXPECT_THAT(Printed(), IsEmpty());
}

// Each change is made in one session and expected in the next, with a fresh copy of the sample per
// change. The functions capture `member`, `window` and `rewritten` by reference, which works
// because these live until the end of the test.
TEST_F(Hdf5Filer, EachKindOfChangeIsStored) {
    struct Change {
        const char* label;
        const char* sample;
        std::function<void(DataFiler&)> make;
        /// Expects the change in the file as it is opened again.
        std::function<void(DataFiler&)> expect;
    };
    // The cast to a reference throws std::bad_cast when the element is of another kind; for
    // `expect`, the check at the end of the loop turns that into a failure of the one change.
    const auto member = [](DataFiler& filer, int index) -> MeasurementElement& {
        return dynamic_cast<MeasurementElement&>(*SequenceOf(filer).GetElement(index));
    };
    const Window2D window(1, 2, 3, 4);
    const DoubleMatrix2D rewritten = SampleSurface(2e-9);
    const std::vector<Change> changes = {
        {"an element created", "container-measurement.h5",
         [](DataFiler& filer) { filer.CreateElement("Scan", Category::Acquisition); },
         [](DataFiler& filer) { EXPECT_EQ(AcquisitionOf(filer).GetName(), "Scan"); }},
        {"a member added to a sequence", "container-sequence.h5",
         [](DataFiler& filer) { SequenceOf(filer).AddElement(SequenceOf(filer).GetElement(0)); },
         [](DataFiler& filer) { EXPECT_EQ(SequenceOf(filer).GetCount(), 4); }},
        {"a member added at the top level", "container-sequence.h5",
         [](DataFiler& filer) { filer.AddElement(SequenceOf(filer).GetElement(1)); },
         [](DataFiler& filer) { EXPECT_NE(filer.GetElement(Category::Measurement), nullptr); }},
        {"a system error linked", "container-sequence.h5",
         [&](DataFiler& filer) { member(filer, 0).WriteMeasurement(nullptr, noIntensity, &member(filer, 2)); },
         [&](DataFiler& filer) { EXPECT_EQ(member(filer, 0).GetSystemError(), &member(filer, 2)); }},
        {"an item written", "container-measurement.h5",
         [](DataFiler& filer) { MeasurementOf(filer).WriteData("Notes", "abc", 3); },
         [](DataFiler& filer) {
             // Filled with spaces, so a read that delivers nothing cannot pass for the stored
             // text.
             std::string notes(3, ' ');
             MeasurementOf(filer).ReadData("Notes", notes.data(), notes.size());
             EXPECT_EQ(notes, "abc");
         }},
        {"an item rewritten in place", "container-measurement.h5",
         [&](DataFiler& filer) { MeasurementOf(filer).WriteDoubleMatrix("Surface", rewritten); },
         [&](DataFiler& filer) {
             // Read with the tolerance of the other sample checks. `rewritten` is built with 2e-9,
             // so heights left over from the sample would not match it.
             DoubleMatrix2D surface;
             MeasurementOf(filer).ReadSurface(surface, nullptr);
             EXPECT_TRUE(SameValues(surface, rewritten, 1e-20));
         }},
        {"an item unlinked by the host", "container-measurement.h5",
         [](DataFiler& filer) {
             // The link is removed in the metadata tree, past the element's own methods, so the
             // element has to follow the tree for `HasData` to answer false after reopening.
             filer.GetMetaDataRoot()->GetLink("Measurement")->GetTargetNode()->RemoveLink("Intensity");
         },
         [](DataFiler& filer) { EXPECT_FALSE(MeasurementOf(filer).HasData("Intensity")); }},
        {"a node linked by the host", "container-measurement.h5",
         [](DataFiler& filer) {
             MetaDataRoot& root = *filer.GetMetaDataRoot();
             root.AddLink("Note", root.CreateNode("Checked"));
         },
         [](DataFiler& filer) {
             MetaDataLink* const note = filer.GetMetaDataRoot()->GetLink("Note");
             // A fatal assertion leaves only this lambda, which is enough to keep the next line
             // from following a null link.
             ASSERT_NE(note, nullptr);
             EXPECT_EQ(note->GetTargetNode()->GetName(), "Checked");
         }},
        {"an attribute of the file set", "container-measurement.h5",
         [](DataFiler& filer) { filer.GetDataAttributes()->SetAttribute("Operator", std::string("Ana")); },
         [](DataFiler& filer) {
             EXPECT_EQ(filer.GetDataAttributes()->GetAttribute("Operator", std::string()), "Ana");
         }},
        {"an attribute of an element removed", "container-measurement.h5",
         [](DataFiler& filer) { MeasurementOf(filer).GetAttributes()->RemoveAttribute("Operator"); },
         [](DataFiler& filer) { EXPECT_FALSE(MeasurementOf(filer).GetAttributes()->HasAttribute("Operator")); }},
        {"a bag set", "container-measurement.h5",
         [](DataFiler& filer) {
             MeasurementOf(filer).GetAttributes()->SetAttribute("Stage", BagOf({{"Y", 5.0}}));
         },
         [](DataFiler& filer) {
             // The sample's bag holds "X". Finding "Y" alone shows that setting a bag replaces the
             // stored one and does not merge the two.
             PropertyBag stage;
             MeasurementOf(filer).GetAttributes()->GetAttribute("Stage", stage, false, true);
             EXPECT_THAT(NamesIn(stage), ElementsAre("Y"));
         }},
        {"an item's context set", "container-measurement.h5",
         [&](DataFiler& filer) { MeasurementOf(filer).SetDataContext(&window, nullptr, nullptr, "Surface"); },
         [&](DataFiler& filer) {
             DataContext context;
             MeasurementOf(filer).GetDataContext(context, "Surface", false, false);
             EXPECT_EQ(*context.GetWindow(), window);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        UseSample(change.sample);
        const Filer filer = OpenToUpdate();
        change.make(*filer);
        // Stops at a change that was refused, since its expectation after reopening would only
        // blur the cause.
        ASSERT_TRUE(Succeeded(*filer));
        Reopen(*filer);
        EXPECT_NO_THROW(change.expect(*filer));
    }
    EXPECT_THAT(Printed(), IsEmpty());
}

// Access 1 starts afresh even when the file exists, hence no elements and no reading. Access 2
// keeps an existing file and creates a missing one, which then is writable but not readable.
// Access 3 differs from 2 only in refusing a missing file, with 21. Access 4 is no mode, and gives
// 22 whether or not the file exists.
TEST_F(Hdf5Filer, AccessModes) {
    struct Case {
        std::uint32_t access;
        bool exists;
        int code;
        bool readable, writable;
        std::uint32_t elements;
    };
    for (const Case& c : {Case{0, true, 0, true, false, 1},
                          {1, true, 0, false, true, 0},
                          {2, true, 0, true, true, 1},
                          {3, true, 0, true, true, 1},
                          {4, true, 22, false, false, 0},
                          {0, false, 21, false, false, 0},
                          {1, false, 0, false, true, 0},
                          {2, false, 0, false, true, 0},
                          {3, false, 21, false, false, 0},
                          {4, false, 22, false, false, 0}}) {
        SCOPED_TRACE(testing::Message() << "access " << c.access << ", exists " << c.exists);
        // Removes what the case before left, so that `exists` alone decides whether there is a
        // file.
        std::filesystem::remove(Scratch());
        if (c.exists) UseSample("container-measurement.h5");
        const Filer filer = NewFiler("HDF5");
        EXPECT_EQ(filer->Open(Scratch().wstring(), c.access), c.code == 0);
        EXPECT_EQ(Code(*filer), c.code);
        EXPECT_EQ(filer->IsReadable(), c.readable);
        EXPECT_EQ(filer->IsWritable(), c.writable);
        EXPECT_EQ(filer->GetElementCount(), c.elements);
        Close(*filer);
        // A refused opening must not leave a new file behind: with access 3 and no file, for
        // instance, there is still none afterwards.
        EXPECT_EQ(exists(Scratch()), c.exists || c.code == 0);
        // Holds for access 0, which only reads, and for the refused access 4.
        if (c.exists && !c.writable) {
            EXPECT_EQ(ReadBytes(Scratch()), ReadBytes(SamplePath("container-measurement.h5")));
        }
    }
}

TEST_F(Hdf5Filer, OtherFilesAreRefusedAndLeftAlone) {
    // Cut to 5000 bytes, the sample still begins like an HDF5 file, so it is not enough to look at
    // the start. The other two contents are an empty file and bytes of no format.
    const std::string cut = ReadBytes(SamplePath("container-sequence.h5")).substr(0, 5000);
    for (const std::string& content : {std::string(), SomeBytes(3000), cut}) {
        // Access 1 is left out because it discards what the file holds, so there would be nothing
        // to refuse.
        for (const std::uint32_t access : {0U, 2U, 3U}) {
            WriteBytes(Scratch(), content);
            const Filer filer = NewFiler("HDF5");
            EXPECT_FALSE(filer->Open(Scratch().wstring(), access));
            EXPECT_TRUE(
                Failed(*filer, 19, "Caught H5::Exception opening the file; File Name: \"" + Scratch().string()));
            EXPECT_EQ(filer->GetFileName(), L"");
            EXPECT_EQ(ReadBytes(Scratch()), content);
        }
    }
}

TEST_F(Hdf5Filer, ReadersShareAFileAndAWriterHasItAlone) {
    UseSample("container-measurement.h5");
    const Filer reader = OpenToRead();
    // Asks by path about the file that this same filer holds open for reading.
    EXPECT_EQ(reader->GetDataElementCategories(Scratch().wstring()), 1U);
    const Filer writer = NewFiler("HDF5");
    EXPECT_FALSE(writer->Open(Scratch().wstring(), DataFiler::Create));
    EXPECT_TRUE(Failed(*writer, 19, "in use"));
    // The filer's own reading session does not stand in the way when it opens its file again to
    // write. The one element counted next also shows that the refused `Create` above did not empty
    // the file.
    EXPECT_TRUE(reader->Open(reader->GetFileName(), DataFiler::ReadWrite));
    EXPECT_EQ(reader->GetElementCount(), 1U);
}

TEST_F(Hdf5Filer, ErrorStacksReachThePrinterFromAnyThread) {
    WriteBytes(Scratch(), SomeBytes(3000));
    testing::internal::CaptureStderr();
    // HDF5 built for threads keeps the setting for printing errors per thread, so one made on the
    // main thread would not cover this one. The join comes before the checks, so that all output
    // has arrived when the capture ends.
    std::thread([&] { NewFiler("HDF5")->Open(Scratch().wstring(), DataFiler::ReadOnly); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The pieces come in order: the library's error stack first, the filer's own status last.
    ASSERT_GE(Printed().size(), 2U);
    EXPECT_THAT(Printed().front(), HasSubstr("HDF5-DIAG"));
    EXPECT_THAT(Printed().back(), HasSubstr("Error 19"));
    for (const std::string& piece : Printed()) EXPECT_LE(piece.size(), 1023U);
}

// Lookups on a closed filer answer null, false or 0 and leave the status good; calls that would
// create, add, or get or set a context fail with 19.
TEST_F(Hdf5Filer, AClosedFilerFindsNothingAndRefusesTheRest) {
    const Filer filer = NewFiler("HDF5");
    EXPECT_EQ(filer->GetElement(0), nullptr);
    EXPECT_FALSE(filer->HasElement("Part"));
    EXPECT_EQ(filer->GetDataAttributes(), nullptr);
    EXPECT_EQ(filer->GetDataElementCategories(), 0U);
    EXPECT_TRUE(Succeeded(*filer));

    DataContext context;
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { filer->CreateElement("Part", Category::Measurement); }, [&] { filer->AddElement(nullptr); },
             [&] { filer->GetDataContext(context); }, [&] { filer->SetDataContext(context); }}) {
        // Each call runs on the same filer, which stays closed throughout.
        call();
        EXPECT_EQ(Code(*filer), 19);
    }
}

TEST_F(Hdf5Filer, RefusedElementsTakeNoGroupNumber) {
    const Filer filer = Create();
    const Filer other = Open("HDF5", Scratch("other"), DataFiler::Create);
    MeasurementElement& measurement = NewMeasurement(*filer);
    const auto refusal = [&](DataElement* parent, const char* name, Category category) {
        EXPECT_EQ(filer->CreateElement(parent, name, category), nullptr);
        return Code(*filer);
    };
    EXPECT_EQ(refusal(nullptr, "measurement", Category::Acquisition), 17);
    EXPECT_EQ(refusal(nullptr, "PART", Category::Acquisition), 14);
    EXPECT_EQ(refusal(nullptr, "Second", Category::Measurement), 13);
    EXPECT_EQ(refusal(&measurement, "Member", Category::Measurement), 8);
    // The parent is a sequence of `other`, so it is a valid element but not one of this filer's.
    EXPECT_EQ(refusal(&NewSequence(*other), "Member", Category::Measurement), 7);
    NewAcquisition(*filer);
    Reopen(*filer);
    // The measurement has number 1. The acquisition gets 2, which it could not if any of the five
    // refusals had used up a number.
    EXPECT_EQ(AcquisitionOf(*filer).GetAttributes()->GetAttribute("Group Number", 0), 2);
}

TEST_F(Hdf5Filer, CategoriesFollowFromKindsAndItemNames) {
    // The masks combine bits: 3 is 1 for the surface and 2 for the frames. Frames count beside a
    // surface only when there is an intensity too, so "Surface" with "FrameBuffer" gives 1, while
    // "FrameBuffer" alone gives 2. The lower-case "intensity" is found as well, so case does not
    // matter there.
    const std::vector<std::pair<std::vector<std::string>, std::uint32_t>> cases = {
        {{"Surface", "intensity", "FrameBuffer"}, 3},
        {{"Surface", "FrameBuffer"}, 1},
        {{"FrameBuffer"}, 2},
        {{"Peak Frame"}, 2},
        {{"IDR 2"}, 4},
        {{"Measurement 1.PhaseMap"}, 8},
        {{"Measurement 1.Surface"}, 0},
        {{"Measurement 3.PhaseMap"}, 0x80000000},
    };
    for (const auto& [items, mask] : cases) {
        const Filer filer = Create();
        for (const std::string& item : items) {
            (filer->HasElement("Series") ? SequenceOf(*filer) : NewSequence(*filer)).WriteData(item, "x", 1);
        }
        EXPECT_EQ(filer->GetDataElementCategories(), mask) << items[0];
    }
    const Filer filer = Create();
    // No item is written here, so the 8 comes from the member's kind alone, found within its
    // sequence and read by path after the filer has closed.
    filer->CreateElement(&NewSequence(*filer), "Member", Category::VolantrixSignal);
    Close(*filer);
    EXPECT_EQ(filer->GetDataElementCategories(Scratch().wstring()), 8U);
}

TEST_F(Hdf5Filer, CompressionSettings) {
    const Filer filer = NewFiler("HDF5");
    const auto settings = [&] {
        std::vector<std::string> texts;
        for (int i = 0; std::cmp_less(i, filer->GetCompressionCount()); ++i) {
            texts.push_back(filer->GetCompressionName(i) + " " + filer->GetCompressionParameters(i));
        }
        return texts;
    };
    EXPECT_THAT(settings(), ElementsAre("Deflate 1", "SZIP NN,8"));
    EXPECT_EQ(filer->GetAvailableCompressionName(1), "SZIP");
    // Parsing is lenient: names match in any case, " 9th" counts as 9, and spaces around the
    // option and the number are dropped. An unknown method is ignored without an error, and the
    // list below does not gain an entry for it.
    filer->SetCompression("deflate", " 9th");
    filer->SetCompression("szip", " ec , 16 ");
    filer->SetCompression("Other", "5");
    EXPECT_TRUE(Succeeded(*filer));

    // With "XX,7" both parts are wrong and the number is the one reported: 7 is odd, and 34 in the
    // next case is above 32. Spaces are dropped only at the ends of a part, so "N N" is no option.
    const std::vector<std::array<const char*, 3>> refused = {
        {"Deflate", "0", "1 through 9"},     {"Deflate", "10", "1 through 9"},
        {"Deflate", "x", "1 through 9"},     {"SZIP", "NN 8", "\"option,evenNumber2to32\""},
        {"SZIP", "XX,7", "The number part"}, {"SZIP", "NN,34", "The number part"},
        {"SZIP", "N N,8", "The option part"}};
    for (const auto& [name, parameters, message] : refused) {
        filer->SetCompression(name, parameters);
        EXPECT_TRUE(Failed(*filer, 22, message));
    }
    // Still the settings made before the refusals, so a refused call changes nothing, not even in
    // part.
    EXPECT_THAT(settings(), ElementsAre("Deflate 9", "SZIP EC,16"));

    filer->RemoveCompression(0);
    EXPECT_THAT(settings(), ElementsAre("SZIP EC,16"));
    // Removing index 0 moved SZIP there, so index 1 is now past the end and gives 24.
    filer->RemoveCompression(1);
    EXPECT_EQ(Code(*filer), 24);
    EXPECT_EQ(filer->GetCompressionParameters(-1), "");
    EXPECT_EQ(Code(*filer), 24);
    filer->RemoveCompression("Szip");
    EXPECT_THAT(settings(), IsEmpty());
}

TEST_F(Hdf5Filer, TheFilesContextIsStoredOrSummarised) {
    const Filer filer = CreateToUpdate();
    DataContext context;
    // `context` is shared by all calls and filled anew by each, so values left from an earlier
    // call would show as a wrong window or resolution.
    const auto expectContext = [&](const Window2D& window, double meters) {
        filer->GetDataContext(context);
        EXPECT_TRUE(Succeeded(*filer));
        EXPECT_EQ(*context.GetWindow(), window);
        EXPECT_DOUBLE_EQ(context.GetLateralResolution()->GetValue(Unit::Meters), meters);
    };
    // With no elements there is nothing to summarise: the window is a default, and -1 stands for
    // no resolution.
    expectContext({0, 0, 480, 640}, -1);

    // The arguments are start row, start column, width and height. `second` ends at column 20 +
    // 100 = 120 and row 10 + 50 = 60, so the window around both is {0, 0, 120, 60}, as expected
    // below.
    const Window2D first(0, 0, 100, 50), second(10, 20, 100, 50);
    const UnitNumber fine = Length(2, Unit::MicroMeters), coarse = Length(3, Unit::MicroMeters);
    NewMeasurement(*filer).SetDataContext(&first, &fine, nullptr);
    expectContext(first, 2e-6);
    NewAcquisition(*filer).SetDataContext(&second, &coarse, nullptr);
    // 2 and 3 micrometres disagree, so the summary gives no resolution rather than either of them.
    expectContext({0, 0, 120, 60}, -1);

    const PropertyBag bag = BagOf({{"Lens", 20}});
    // Once stored, the file's own context is answered in place of the summary: the window is
    // `second` itself and no longer the one around both elements.
    filer->SetDataContext(&second, &coarse, &bag);
    Reopen(*filer);
    expectContext(second, 3e-6);
    EXPECT_THAT(NamesIn(*context.GetDataAttributes()), ElementsAre("Lens"));
    // The file already holds a context, and setting another is refused with 4.
    filer->SetDataContext(context);
    EXPECT_EQ(Code(*filer), 4);
}

TEST_F(Hdf5Filer, AResolutionOfNaNAgreesWithNoOtherWhereverItComes) {
    const UnitNumber fine = Length(2, Unit::MicroMeters), unknown = Length(NAN, Unit::MicroMeters);
    // Both orders are needed. Any ordered comparison with NaN is false, so a test of whether two
    // values differ by more than some tolerance would take NaN as agreeing, and which value is
    // kept from then on depends on the one that comes first.
    for (const bool measurementFirst : {true, false}) {
        const Filer filer = NewFiler("HDF5");
        filer->Open(Scratch(measurementFirst ? "first" : "second").wstring(), DataFiler::Create);
        NewMeasurement(*filer).SetDataContext(nullptr, measurementFirst ? &unknown : &fine, nullptr);
        NewAcquisition(*filer).SetDataContext(nullptr, measurementFirst ? &fine : &unknown, nullptr);
        Close(*filer);
        const Filer reread = Open("HDF5", Scratch(measurementFirst ? "first" : "second"));
        DataContext context;
        reread->GetDataContext(context);
        EXPECT_TRUE(Succeeded(*reread));
        EXPECT_EQ(context.GetLateralResolution()->GetValue(Unit::Meters), -1) << measurementFirst;
    }
}

// Setting the oversized attribute is not checked at once; the failure is expected from `Close`.
// "Later" is set after it and must still be stored, so the writing has to go on past the first
// error.
TEST_F(Hdf5Filer, CloseReportsWhatItCouldNotWriteAndStoresTheRest) {
    const Filer filer = Create();
    DataAttributes& attributes = *NewMeasurement(*filer).GetAttributes();
    attributes.SetAttribute(std::string(70000, 'A'), 1);  // Beyond what an object header holds.
    attributes.SetAttribute("Later", 2);
    filer->Close();
    EXPECT_EQ(Code(*filer), 39);
    EXPECT_THAT(Printed(), Contains(HasSubstr("Error 39")));
    Reopen(*filer);
    EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("Later", 0), 2);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
