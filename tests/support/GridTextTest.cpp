/*
 * Holds the check that grid text formats share, run on a writable copy of a sample. It tries
 * changes through the camera window, then through named attributes, then at close, and reads the
 * surface in between to show that the refusals did no harm.
 */
#include "tests/support/GridTextTest.h"

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {

void GridTextTest::ExpectStoredHeaderTakesNoChange(const GridTextNames& names) const {
    const Window2D grid(0, 0, 7, 6);
    const Path path = CopyOfSample(names.sample);
    const auto filer = Open(names.format, path, DataFiler::ReadWrite);
    MeasurementElement& element = MeasurementOf(*filer);
    // Only the size counts: the grid has no origin.
    for (const Window2D& same : {grid, sampleWindow}) {
        element.SetDataContext(&same, nullptr, nullptr);
        EXPECT_TRUE(Succeeded(element)) << testing::PrintToString(same);
    }
    // Has the same 42 cells as the stored grid, so comparing only the cell count would not catch
    // it.
    const Window2D turned(0, 0, 6, 7);
    element.SetDataContext(&turned, nullptr, nullptr);
    EXPECT_TRUE(Failed(element, StatusCode::NotSupported));
    DataAttributes& attributes = *element.GetAttributes();
    attributes.SetAttribute(names.heightField, 6);
    EXPECT_TRUE(Succeeded(attributes));
    attributes.SetAttribute(names.widthField, 6);
    EXPECT_TRUE(Failed(attributes, StatusCode::NotSupported, "Cannot modify an existsing file"));
    DoubleMatrix2D surface;
    element.ReadSurface(surface, nullptr);
    EXPECT_EQ(Window2D(surface), grid);

    // This change is expected to fail in Close, so it comes last, after the surface has been read.
    attributes.SetAttribute(names.textField, std::string("Another"));
    filer->Close();
    EXPECT_TRUE(Failed(*filer, StatusCode::NotSupported, "Cannot modify an existsing file"));
    EXPECT_EQ(ReadBytes(path), ReadBytes(SamplePath(names.sample)));
}

}  // namespace Vosk::Dodivizod::Tests
