// A Create of a path that a reader has open would cut the file under it, and the reader's later reads would give
// values of neither measurement: it is refused until the reader has closed, whatever the two filers' families.

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using ReaderAndCreate = EveryFormat;

INSTANTIATE_TEST_SUITE_P(, ReaderAndCreate, testing::ValuesIn(formats), testing::PrintToStringParamName());

TEST_P(ReaderAndCreate, ACreateIsRefusedWhileAReaderHasTheFileOpen) {
    // A creator of the same format, of the other family, and of the same format in another process.
    const char* const other = format == "HDF5" ? "Legacy" : "HDF5";
    const Path path = CopyOfSample(GetParam().sample);
    const std::string before = ReadBytes(path);
    const DoubleMatrix2D stored = ReadSurface(format, path);
    const auto reader = Open(format, path);
    for (const char* creator : {format.c_str(), other}) {
        SCOPED_TRACE(creator);
        const std::unique_ptr<DataFiler> filer = NewFiler(creator);
        EXPECT_FALSE(filer->Open(path.wstring(), DataFiler::Create));
        EXPECT_EQ(Code(*filer), StatusCode::NotOpen);
        EXPECT_EQ(ReadBytes(path), before);
    }
    ExpectChild(
        [&] {
            const std::unique_ptr<DataFiler> filer = NewFiler(format);
            filer->Open(path.wstring(), DataFiler::Create);
            return ChildFailed(Failed(*filer, StatusCode::NotOpen));
        },
        ChildEnd::QuickExit);
    EXPECT_EQ(ReadBytes(path), before);

    DoubleMatrix2D surface;
    MeasurementOf(*reader).ReadSurface(surface, nullptr);
    EXPECT_TRUE(Succeeded(MeasurementOf(*reader)));
    EXPECT_TRUE(SameValues(surface, stored, 0));
    Close(*reader);
    const DoubleMatrix2D written = PlainSurface();
    WriteSurface(format, path, written);
    EXPECT_TRUE(WithinStep(GetParam(), ReadSurface(format, path), written));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
