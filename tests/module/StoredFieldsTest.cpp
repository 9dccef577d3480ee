/*
 * Checks what happens when header fields that describe the stored data are set by hand. Both tests
 * walk the same table, whose rows name a format, a sample, a field and a value other than the
 * stored one. On a file that already holds data, the set must change neither the field, nor what
 * the items read as, nor a byte of the file. On a new file the set is taken, and the write that
 * follows must still give a surface that reads back.
 */
#include <sstream>

#include "tests/module/Formats.h"
#include "tests/support/StoredFields.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

std::string Label(const StoredField& field) { return field.sample + " "s + field.name; }

/// What each item reads as, in its size and its bytes, and the surface's window.
std::string Reads(MeasurementElement& element) {
    std::ostringstream reads;
    for (const char* const item : {"Surface", "Intensity", "FrameBuffer"}) {
        std::string bytes(element.GetDataSize(item), '\0');
        if (!bytes.empty()) element.ReadData(item, bytes.data(), bytes.size());
        // The status code is part of the text, so a read that starts to fail shows up even when
        // the bytes stay the same. An item of size 0 is not read and gives the hash of an empty
        // string.
        reads << item << ": " << bytes.size() << " bytes " << std::hash<std::string>()(bytes) << ", " << Code(element)
              << '\n';
    }
    DoubleMatrix2D surface;
    element.ReadSurface(surface, nullptr);
    reads << testing::PrintToString(static_cast<const Window2D&>(surface)) << ", " << Code(element);
    return reads.str();
}

/// The table's rows run in one test each, since the container has no such fields.
class StoredFields : public FormatTest {
protected:
    static const Format& FormatOf(const StoredField& row) {
        // The row's format must be among `formats`, since the iterator is dereferenced directly.
        return *std::ranges::find_if(formats,
                                     [&](const Format& format) { return std::string_view(format.name) == row.format; });
    }
};

TEST_F(StoredFields, AStoredHeaderKeepsEveryFieldThatItsBlocksAreReadBy) {
    for (const StoredField& row : storedFields) {
        SCOPED_TRACE(Label(row));
        const Path path = CopyOfSample(row.sample);
        const std::string bytes = ReadBytes(path);
        const auto filer = Open(row.format, path, DataFiler::ReadWrite);
        MeasurementElement& element = MeasurementOf(*filer);
        DataAttributes& header = *element.GetAttributes();
        const std::string reads = Reads(element);
        ASSERT_NE(header.GetAttributeType(row.name), AttributeType::None);
        const double stored = header.GetAttribute(row.name, -1.0);
        // Were the two equal, a set that went through could not be told from a refused one.
        ASSERT_NE(stored, row.other);

        header.SetAttribute(row.name, row.other);
        EXPECT_TRUE(Failed(header, StatusCode::NotSupported, "Cannot modify an existsing file"));
        EXPECT_EQ(header.GetAttribute(row.name, -1.0), stored);
        EXPECT_EQ(Reads(element), reads);

        PropertyBag bag;
        header.GetAttribute("", bag, false, true);
        ASSERT_TRUE(bag.HasProperty(row.name));
        // The stored values are taken, whatever else the bag holds.
        header.SetAttribute("", bag);
        EXPECT_TRUE(Succeeded(header));
        bag.SetValue(row.name, row.other);
        header.SetAttribute("", bag);
        // A bag passes over a protected field without a failure, while setting the field by name,
        // as above, is refused for every row.
        EXPECT_TRUE(row.isProtected ? Succeeded(header)
                                    : Failed(header, StatusCode::NotSupported, "Cannot modify an existsing file"));
        element.SetDataContext(nullptr, nullptr, &bag);
        EXPECT_TRUE(row.isProtected ? Succeeded(element)
                                    : Failed(element, StatusCode::NotSupported, "Cannot modify an existsing file"));
        EXPECT_EQ(header.GetAttribute(row.name, -1.0), stored);
        EXPECT_EQ(Reads(element), reads);
        filer->Close();
        EXPECT_TRUE(Succeeded(*filer));
        // Compared after the close, so that a header written back only on closing would show too.
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

TEST_F(StoredFields, ANewHeaderTakesTheFixedFieldsAndItsWriteFillsThem) {
    const DoubleMatrix2D surface = PlainSurface();
    for (const StoredField& row : storedFields) {
        SCOPED_TRACE(Label(row));
        const auto filer = Open(row.format, Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        DataAttributes& header = *element.GetAttributes();
        header.SetAttribute(row.name, row.other);
        EXPECT_TRUE(Succeeded(header));
        EXPECT_EQ(header.GetAttribute(row.name, -1.0), row.other);
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Succeeded(element));
        Close(*filer);
        // If the value set above outlived the write in a field that the surface is read by, the
        // surface would come back different.
        EXPECT_TRUE(WithinStep(FormatOf(row), ReadSurface(row.format, Scratch()), surface));
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
