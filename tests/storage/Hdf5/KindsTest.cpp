/*
 * Exercises the kinds of data element an HDF5 container can hold: measurements, acquisitions,
 * system characterisations and Volantrix signals. Each test creates an element through the shared
 * filer, writes items by the kind's own methods and reads them back, often after reopening the
 * file. Along the way the tests fix the names under which items are found, the codes for refused
 * calls, and which absences count as errors.
 */
#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Category = DataElementCategory;
using Units = std::unique_ptr<UnitManager>;

// The const members are sources for writing and the read members are targets that tests reuse, so
// a comparison always follows its own read.
class Hdf5Kinds : public ContainerTest {
protected:
    Filer filer_ = CreateToUpdate();
    const DoubleMatrix2D surface_ = SampleSurface();
    const IntMatrix2D map_ = SampleIntensity();
    const FrameBuffer frames_ = SampleFrames(12);
    const PropertyBag bag_ = BagOf({{"Lens", 20}});
    DoubleMatrix2D readSurface_;
    IntMatrix2D readMap_;
    FrameBuffer readFrames_;
};

TEST_F(Hdf5Kinds, AMeasurementChecksFirstAndLinksItsSystemError) {
    MeasurementElement& element = NewMeasurement(*filer_);
    MeasurementElement& error = NewMeasurement(*filer_, &NewSequence(*filer_));
    error.WriteMeasurement(&surface_, noIntensity, nullptr);
    // The surface exists already, so the call fails with code 16. Everything is checked before
    // anything is written, which is why the new intensity is missing afterwards.
    error.WriteMeasurement(&surface_, &map_, nullptr);
    EXPECT_EQ(Code(error), 16);
    EXPECT_FALSE(error.HasIntensityData());

    // A system error is stored as a link within one container, so an element of another open file
    // is refused with code 7, and one of a different format with code 8.
    const Filer other = Open("HDF5", Scratch("other"), DataFiler::Create);
    element.WriteMeasurement(nullptr, noIntensity, &NewMeasurement(*other));
    EXPECT_EQ(Code(element), 7);
    const Filer classic = Open("Legacy", SamplePath("classic-1.bin"));
    element.WriteMeasurement(nullptr, noIntensity, &MeasurementOf(*classic));
    EXPECT_EQ(Code(element), 8);
    element.WriteMeasurement(nullptr, &frames_, &error);
    // Frames are stored already and exclude an intensity map. The surface in the same call would
    // have been acceptable, but is not written either, as the check after reopening shows.
    element.WriteMeasurement(&surface_, &map_, nullptr);
    EXPECT_TRUE(Failed(element, 6, "cannot exist in the same data element"));

    Reopen(*filer_);
    EXPECT_FALSE(MeasurementOf(*filer_).HasSurfaceData());
    // Compares pointers: the link leads to the very element that the sequence hands out, not to a
    // second copy of it.
    EXPECT_EQ(MeasurementOf(*filer_).GetSystemError(), SequenceOf(*filer_).GetElement(0));
    EXPECT_EQ(filer_->GetDataElementCategories(), 1U);
}

TEST_F(Hdf5Kinds, AnAcquisitionWritesFiveItemsAndReadsMapsOnTheGrid) {
    // Maps of one constant value each, so that a mix-up between two items is noticed at once.
    const auto filled = [](int value) { return MakeIntMatrix({0, 0, 20, 20}, [=](int, int) { return value; }); };
    const IntMatrix2D peak = filled(1), contrast = filled(2), mask = filled(3), dispersion = filled(4);
    AcquisitionElement& element = NewAcquisition(*filer_);
    // An acquisition without a single item is refused with code 27.
    element.WriteAcquisition({});
    EXPECT_EQ(Code(element), 27);
    element.WriteAcquisition({.mask = &mask});
    // The mask is already there, so the whole call fails and the contrast is not stored; that
    // leaves the next call free to write it.
    element.WriteAcquisition({.contrast = &contrast, .mask = &mask});
    EXPECT_EQ(Code(element), 16);
    // Passes null for the mask, which was stored on its own above; naming it again would repeat
    // the failure.
    element.WriteAcquisition({&frames_, &peak, &contrast, nullptr, &dispersion});
    Reopen(*filer_);

    AcquisitionElement& stored = AcquisitionOf(*filer_);
    int value = 0;
    // The names follow the constants 1 to 4, so the running value tells which map has to come
    // back.
    for (const char* name : {"Peak Frame", "Contrast", "Mask", "DispersionRegionMap"}) {
        stored.ReadIntMatrix(name, readMap_, nullptr);
        EXPECT_TRUE(SameValues(readMap_, filled(++value))) << name;
    }
    const Window2D window(5, 6, 10, 3);
    stored.ReadDispersionRegionMap(readMap_, &window);
    // The window grows outwards to multiples of 4: the origin 5, 6 moves to 4, 4, and the sizes 10
    // and 3 become 12 and 4.
    EXPECT_EQ(Window2D(readMap_), Window2D(4, 4, 12, 4));
    stored.ReadFrameBuffer(readFrames_, nullptr);
    EXPECT_TRUE(SameFrames(readFrames_, frames_));
}

TEST_F(Hdf5Kinds, ASystemCharacterisationKeepsVariantsInOneGroup) {
    auto& element = NewElement<SysCharElement>(*filer_, Category::SystemCharacterization);
    const Qualifier left("Left"), right("Right");
    // A qualifier separates variants of one item and becomes part of its name, as in "IDR - Left";
    // an empty one gives the plain name, as for ISE.
    element.WriteIDR(left, map_);
    element.WriteIDR(right, SampleIntensity(10));
    element.WriteISE({}, SampleIntensity(12));
    element.WriteSystemError(left, surface_);
    element.WriteMeritMap(SampleSurface(2e-9));
    element.WriteSignalSpectrumData("abc", 3);
    element.SetSignalSpectrumDataContext(&bag_);
    element.SetIDRDataContext(right, &sampleWindow, nullptr, nullptr);
    for (const char* name : {"IDR - Left", "IDR - Right", "ISE", "SystemError - Left", "MeritMap", "SignalSpectrum"}) {
        EXPECT_TRUE(element.HasData(name)) << name;
    }
    // Variants do not answer for the unqualified item: Left and Right exist, a plain IDR does not.
    EXPECT_FALSE(element.HasIDRData({}));
    EXPECT_TRUE(element.GetAttributes()->HasAttribute("IDR - Right Data Context.Window"));

    element.ReadIDR(right, readMap_);
    EXPECT_TRUE(SameValues(readMap_, SampleIntensity(10)));
    element.ReadISE({}, readMap_);
    EXPECT_TRUE(SameValues(readMap_, SampleIntensity(12)));
    element.ReadSystemError(left, readSurface_);
    EXPECT_TRUE(SameValues(readSurface_, surface_));
    element.ReadMeritMap(readSurface_);
    EXPECT_TRUE(SameValues(readSurface_, SampleSurface(2e-9)));
    // The caller owns the converter returned, so it is wrapped in a unique_ptr that frees it at
    // the end of the statement.
    EXPECT_EQ(Units(element.GetSystemErrorZConverter(left))->GetType(), UnitConverter::HeightCat);
    EXPECT_EQ(Units(element.GetIDRYConverter(left))->GetType(), UnitConverter::LateralCat);
    PropertyBag bag;
    element.GetSignalSpectrumDataContext(&bag, false, true);
    EXPECT_THAT(NamesIn(bag), ElementsAre("Lens"));
    // The plain ISE written above does not stand in for the variant asked for; the message names
    // the missing one.
    element.GetISEDataSize(left);
    EXPECT_TRUE(Failed(element, 10, "ISE - Left"));
    Close(*filer_);
    // In the file, variants sit inside the item's group under names in braces, so the qualifier's
    // text must not turn up among the paths.
    EXPECT_THAT(Dump("-n"), AllOf(HasSubstr("/Data/IDR/{"), Not(HasSubstr("Left"))));
}

TEST_F(Hdf5Kinds, TheDataCubeRemembersTheChunkerThatWroteIt) {
    auto& element = NewElement<SysCharElement>(*filer_, Category::SystemCharacterization);
    // Without any data cube the default comes back and this is no error, unlike the case at the
    // end of this test.
    EXPECT_EQ(element.GetDataCubeChunkerVersion("none"), "none");
    EXPECT_TRUE(Succeeded(element));
    // Ten bytes in pieces of 3, 0 and 7: an empty piece in the middle must not be taken for the
    // end.
    TestChunker source({3, 0, 7}, "0123456789");
    element.WriteDataCubeData(source);
    EXPECT_EQ(source.announcedSize, std::nullopt);
    EXPECT_EQ(element.GetDataCubeChunkerVersion("none"), source.version);
    TestChunker sink({10});
    element.ReadDataCubeData(sink);
    EXPECT_EQ(sink.bytes, source.bytes);

    // Plain data replaces the cube that the chunker wrote, so its version no longer applies: the
    // default is returned, this time with code 35.
    element.WriteDataCubeData("abcdefghij", 10);
    EXPECT_EQ(element.GetDataCubeChunkerVersion("none"), "none");
    EXPECT_EQ(Code(element), 35);
}

TEST_F(Hdf5Kinds, AVolantrixSignalHasTwoMeasurements) {
    auto& element = NewElement<VolantrixSignalElement>(*filer_, Category::VolantrixSignal);
    // Measurements count from 0 in calls but from 1 in names, so index 1 is stored as "Measurement
    // 2".
    element.WriteAcquisitionMaskData(1, "abc", 3);
    element.WriteFrameBuffer(1, frames_);
    element.WritePhaseMap(1, surface_);
    element.WriteQuadrantCheckImage(1, "abcdefgh", 2, 1, 8, false);
    element.WriteSyntheticNull(1, map_);
    for (const char* item : {"AcquisitionMask", "FrameBuffer", "PhaseMap", "QuadrantCheck", "SyntheticNull"}) {
        EXPECT_TRUE(element.HasData(std::string("Measurement 2.") + item)) << item;
    }
    EXPECT_FALSE(element.HasPhaseMapData(0));
    element.ReadFrameBuffer(1, readFrames_);
    EXPECT_TRUE(SameFrames(readFrames_, frames_));
    element.ReadPhaseMap(1, readSurface_);
    EXPECT_TRUE(SameValues(readSurface_, surface_));
    element.ReadSyntheticNull(1, readMap_);
    EXPECT_TRUE(SameValues(readMap_, map_));
    EXPECT_EQ(element.GetAcquisitionMaskDataSize(1), 3U);
    EXPECT_EQ(element.GetQuadrantCheckImageStride(1), 8);
    // HDF5 prints its error stack by default; asking for the absent phase map of measurement 0
    // must not set that off.
    EXPECT_THAT(Printed(), IsEmpty());

    // The size of a missing image is 0 together with an error, whereas a missing converter,
    // further down, is a plain null without one.
    EXPECT_EQ(element.GetQuadrantCheckImageWidth(0), 0);
    EXPECT_TRUE(Failed(element, 10, "Measurement 1.QuadrantCheck"));
    // Only 0 and 1 are measurements. Even a query that otherwise just answers false reports an
    // index outside them.
    EXPECT_FALSE(element.HasPhaseMapData(2));
    EXPECT_TRUE(Failed(element, 22, "prefix"));
    EXPECT_EQ(element.GetPhaseMapXConverter(0), nullptr);
    EXPECT_TRUE(Succeeded(element));
    // Groups run from 0 to 3, so 4 is the first index to be refused.
    element.SetGroupAttributes(4, bag_);
    EXPECT_TRUE(Failed(element, 22, "prefix"));
}

TEST_F(Hdf5Kinds, TheGroupsOfAVolantrixSignalLeaveItsItemsContextsAlone) {
    auto& element = NewElement<VolantrixSignalElement>(*filer_, Category::VolantrixSignal);
    const UnitNumber resolution = Length(2, Unit::MicroMeters);
    element.SetPhaseMapDataContext(0, &sampleWindow, &resolution, &bag_);
    // Written after the context on purpose: the attributes of group "Measurement 1" share their
    // prefix with the phase map's context, and storing them must not clear it.
    for (std::uint32_t group = 0; group < 4; ++group) element.SetGroupAttributes(group, BagOf({{"Group", group}}));
    Reopen(*filer_);

    auto& stored = dynamic_cast<VolantrixSignalElement&>(*filer_->GetElement(0));
    // The list is sorted, ends each name with a line feed and holds the context's nested bag
    // beside the four groups.
    EXPECT_EQ(stored.GetAttributes()->GetAttribute("Property Bag List", std::string()),
              "Measurement 1\nMeasurement 1.PhaseMap Data Context.Data Attributes\nMeasurement 2\nSystem\nVolantrix\n");
    // Group 1 is the one named "Volantrix", so the index stored in it is 1; 9 would be the default
    // for a missing attribute.
    EXPECT_EQ(stored.GetAttributes()->GetAttribute("Volantrix.Group", 9), 1);
    PropertyBag bag;
    stored.GetGroupAttributes(2, bag, false, true);
    EXPECT_THAT(NamesIn(bag), ElementsAre("Group"));
    DataContext context;
    stored.GetPhaseMapDataContext(0, context, false, true);
    EXPECT_EQ(*context.GetWindow(), sampleWindow);
    EXPECT_EQ(context.GetLateralResolution()->GetValue(), 2);
    EXPECT_THAT(NamesIn(*context.GetDataAttributes()), ElementsAre("Lens"));
    // The file was reopened without asking for write access, so the change is refused with code 4.
    stored.SetGroupAttributes(0, bag);
    EXPECT_EQ(Code(stored), 4);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
