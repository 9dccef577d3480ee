/*
 * Offers each header texts that its numeric field cannot take, and expects a refusal that leaves
 * no trace. Every row runs on its own copy of a sample, opened for writing. The text goes in
 * twice, first by name and then in a property bag, and both ways must fail with the same message.
 * Afterwards the attribute and, once the file is closed, its bytes must be as before.
 */
#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// A display text that a header keeps as a number, and a text that gives none that its field could hold.
struct NumberText {
    const char* format;
    // A name that starts with "swli" makes the test use the file's acquisition, any other its
    // measurement.
    const char* sample;
    const char* name;
    // The text may be no number, a number with a rest such as "4.x", or one out of range. For
    // example, 4294967296 is 2^32, one more than 32 bits hold; as a text it is refused, not cut to
    // its low bits.
    const char* text;
};

// clang-format off
constexpr NumberText refusedTexts[] = {
    {"Legacy", "classic-1.bin", "System Serial Number",  "abc"},
    {"Legacy", "classic-1.bin", "System Serial Number",  "99999999999999999999"},
    {"Legacy", "classic-1.bin", "System Serial Number",  "4294967296"},
    {"Legacy", "classic-1.bin", "System Serial Number",  "-"},
    {"XYZ",    "xyz.txt",       "System Serial Number",  "abc"},
    {"Ascii",  "ascii-1.txt",   "System Serial Number",  "99999999999999999999"},
    {"Legacy", "swli-1.bin",    "System Serial Number",  "abc"},
    {"Legacy", "swli-4.bin",    "System Serial Number",  "99999999999999999999"},
    {"Legacy", "swli-1.bin",    "Scan Length",           "nan"},
    {"Legacy", "swli-1.bin",    "Scan Length",           "inf"},
    {"Legacy", "swli-1.bin",    "Scan Length",           "abc"},
    {"Legacy", "swli-1.bin",    "Scan Length",           "1e-300"},
    {"Legacy", "swli-4.bin",    "Scan Length",           "-1e300"},
    {"Legacy", "swli-4.bin",    "Scan Length",           ""},
    {"Legacy", "classic-1.bin", "Software Info Version", "abc"},
    {"Legacy", "classic-1.bin", "Software Info Version", "4.x"},
    {"XYZ",    "xyz.txt",       "Software Info Version", "99999999999999999999.1"},
    {"Ascii",  "ascii-1.txt",   "Software Info Version", "1.2."},
    {"Legacy", "swli-4.bin",    "Software Info Version", "v7"},
};
// clang-format on

class NumberTexts : public FormatTest {};

TEST_F(NumberTexts, ATextThatGivesNoNumberWhichItsFieldHoldsIsRefusedAndChangesNothing) {
    for (const auto& [format, sample, name, text] : refusedTexts) {
        SCOPED_TRACE(sample + " "s + name + " \"" + text + "\"");
        const Path path = CopyOfSample(sample);
        const std::string bytes = ReadBytes(path);
        const auto filer = Open(format, path, DataFiler::ReadWrite);
        DataElement& element = std::string_view(sample).starts_with("swli")
                                   ? static_cast<DataElement&>(AcquisitionOf(*filer))
                                   : MeasurementOf(*filer);
        DataAttributes& header = *element.GetAttributes();
        // The default makes an attribute that is absent comparable as well: it must still be
        // absent after the refusals.
        const std::string before = header.GetAttribute(name, "(absent)"s);
        header.SetAttribute(name, std::string(text));
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field"));
        PropertyBag bag;
        bag.SetValue(name, std::string(text));
        // An empty name hands over the whole bag, whose entry carries the attribute's name.
        header.SetAttribute("", bag);
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field"));
        EXPECT_EQ(header.GetAttribute(name, "(absent)"s), before);
        Close(*filer);
        // The file was open for writing, so equal bytes show that neither the refusals nor the
        // close rewrote anything differently.
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
