#include <cmath>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// An integer field of a new header, and a name that reaches it.
struct IntegerField {
    const char* format;
    const char* name;
    bool acquisition;
};

// clang-format off
constexpr IntegerField integerFields[] = {
    {"Legacy",        "attr.acq_type",     false},  // 16 bits
    {"Legacy",        "attr.min_mod",      false},  // 32 bits
    {"Legacy",        "Ramp Gain Cal",     false},  // 8 bits unsigned, by its display name
    {"Legacy",        "attr.motor_scan",   true},   // 32 bits
    {"AdePhaseShift", "itFidIndex",        false},  // 16 bits
    {"SDF",           "compression",       false},  // 8 bits unsigned
    {"XYZ",           "attr.acq_type",     false},
    {"Ascii",         "attr.sys_serial",   false},  // 16 bits
};
// clang-format on

class IntegerFields : public FormatTest {};

TEST_F(IntegerFields, ANumberEntersAFieldAlikeWhateverTypeCarriesIt) {
    for (const auto& [format, name, acquisition] : integerFields) {
        SCOPED_TRACE(format + " "s + name);
        const auto filer = Open(format, Scratch(), DataFiler::Create);
        DataAttributes& header =
            *(acquisition ? static_cast<DataElement&>(NewAcquisition(*filer)) : NewMeasurement(*filer)).GetAttributes();
        const auto stored = [&](const auto& value) {
            header.SetAttribute(name, value);
            EXPECT_TRUE(Succeeded(header)) << value;
            return header.GetAttribute(name, std::int64_t{-7});
        };
        // 2^32 + 5, whose low bits are 5 in every field of 8 bits or more.
        EXPECT_EQ(stored(std::int64_t{4294967301}), 5);
        EXPECT_EQ(stored(4294967301.0), 5);
        EXPECT_EQ(stored(4294967301.0F), stored(std::int64_t{4294967296}));
        EXPECT_EQ(stored(-4294967291.5), stored(std::int64_t{-4294967291}));
        EXPECT_EQ(stored(0x1p64 - 2048.0), stored(std::uint64_t{0xFFFFFFFFFFFFF800U}));
        const auto storedWithUnit = [&](double number) {
            header.SetAttribute(name, UnitNumber(number));
            EXPECT_TRUE(Succeeded(header)) << number;
            return header.GetAttribute(name, std::int64_t{-7});
        };
        EXPECT_EQ(storedWithUnit(4294967301.0), 5);
        EXPECT_EQ(storedWithUnit(70000.7), stored(std::int64_t{70000}));
        PropertyBag bag;
        bag.SetValue(name, 4294967302.0);
        header.SetAttribute("", bag);
        EXPECT_TRUE(Succeeded(header));
        EXPECT_EQ(header.GetAttribute(name, std::int64_t{-7}), 6);

        // A number that no integer type carries has no low bits to keep.
        stored(std::int64_t{3});
        for (const double value : {0x1p64, -0x1p63 - 2048.0, 1e300, double{NAN}, double{INFINITY}}) {
            header.SetAttribute(name, value);
            EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit")) << value;
            header.SetAttribute(name, UnitNumber(value));
            EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit")) << value;
        }
        // A text has no place in the field, and is passed over.
        header.SetAttribute(name, std::string("12"));
        EXPECT_TRUE(Succeeded(header));
        EXPECT_EQ(header.GetAttribute(name, std::int64_t{-7}), 3);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
