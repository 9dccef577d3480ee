#include <bitset>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// The kinds of value that a host may give a setter, by name or in a property bag.
enum Kind { Integer, Real, Text, WideText, PlainNumber, Length, Stamp, Window, kinds };

constexpr const char* kindNames[] = {
    "integer", "double", "text", "wide text", "number without a unit", "number in nanometres", "time stamp", "window"};

/// A value of each kind that every field below that takes the kind holds as another value than its default.
PropertyValue BagValue(Kind kind) {
    switch (kind) {
        case Integer: return std::int64_t{3};
        case Real: return 2.5;
        case Text: return "7"s;
        case WideText: return L"7"s;
        case PlainNumber: return UnitNumber(4.0);
        case Length: return UnitNumber(600.0, std::make_unique<LinearConverter>(Unit::NanoMeters));
        default: return TimeStampRecord{1600000000};
    }
}

void SetByName(DataAttributes& header, const std::string& name, Kind kind) {
    if (kind == Window) return header.SetAttribute(name, Window2D(1, 1, 5, 5));
    std::visit([&](const auto& value) { header.SetAttribute(name, value); }, BagValue(kind));
}

/// A field of a new header, a name that reaches it, and the kinds that it takes.
struct FieldKinds {
    const char* format;
    const char* name;
    std::bitset<kinds> takes;
};

constexpr std::bitset<kinds> Of(std::initializer_list<Kind> taken) {
    std::bitset<kinds> set;
    for (const Kind kind : taken) set.set(kind);
    return set;
}

constexpr auto numbers = {Integer, Real, PlainNumber};

// clang-format off
const FieldKinds fieldKinds[] = {
    {"Legacy",        "attr.acq_type",        Of(numbers)},                             // 16-bit integer
    {"Legacy",        "attr.magnification",   Of(numbers)},                             // float
    {"Legacy",        "attr.zPosition",       Of({Integer, Real, PlainNumber, Length})},  // float in metres
    {"Legacy",        "attr.part_name",       Of({Text, WideText})},                    // characters
    {"Legacy",        "Comment",              Of({Text, WideText})},                    // alias of characters
    {"Legacy",        "AGC",                  Of(numbers)},                             // alias of a number
    {"Legacy",        "Radius Curvature Position", Of({PlainNumber, Length})},          // a length
    {"Legacy",        "System Serial Number", Of({Text, WideText})},                    // a number's text
    {"Legacy",        "Time Stamp",           Of({Integer, Real, PlainNumber, Stamp})}, // seconds of a date
    {"Legacy",        "Software Info Date",   Of({Integer, Real, PlainNumber, Stamp})}, // a date's text
    {"SDF",           "createDate",           Of({Integer, Real, PlainNumber, Stamp})}, // a date
    {"SDF",           "zResolution",          Of(numbers)},                             // double
    {"AdePhaseShift", "itFidIndex",           Of(numbers)},
    {"AdePhaseShift", "comment",              Of({Text, WideText})},
    {"XYZ",           "attr.acq_type",        Of(numbers)},
    {"Ascii",         "Comment",              Of({Text, WideText})},
};
// clang-format on

class ValueKinds : public FormatTest {
protected:
    /// The field's value, whatever its type.
    static std::string Shown(DataAttributes& header, const std::string& name) {
        PropertyBag bag;
        header.GetAttribute("", bag, false, true);
        const PropertyValue* const value = bag.Find(name);
        if (value == nullptr) return "absent";
        return std::visit(
            []<class T>(const T& held) -> std::string {
                if constexpr (std::is_same_v<T, std::string>) {
                    return held;
                } else if constexpr (std::is_same_v<T, std::wstring>) {
                    return EncodeUtf8(held).value_or("?");
                } else if constexpr (std::is_same_v<T, UnitNumber>) {
                    return std::to_string(held.GetValue());
                } else if constexpr (std::is_same_v<T, TimeStampRecord>) {
                    return std::to_string(held.time);
                } else {
                    return std::to_string(held);
                }
            },
            *value);
    }
};

TEST_F(ValueKinds, AFieldTakesTheKindsThatItHasAPlaceForAndPassesOverTheRestWithSuccess) {
    for (const auto& [format, name, takes] : fieldKinds) {
        for (int k = 0; k < kinds; ++k) {
            const auto kind = static_cast<Kind>(k);
            SCOPED_TRACE(format + " "s + name + ", " + kindNames[k]);
            const auto filer = Open(format, Scratch(), DataFiler::Create);
            DataAttributes& header = *NewMeasurement(*filer).GetAttributes();
            const std::string before = Shown(header, name);

            SetByName(header, name, kind);
            EXPECT_TRUE(Succeeded(header));
            const std::string byName = Shown(header, name);
            EXPECT_EQ(byName != before, takes[kind]) << byName;
            if (kind == Window) continue;  // A bag holds no window.

            const auto fresh = Open(format, Scratch("bag"), DataFiler::Create);
            DataAttributes& other = *NewMeasurement(*fresh).GetAttributes();
            PropertyBag bag;
            bag.SetValue(name, BagValue(kind));
            other.SetAttribute("", bag);
            EXPECT_TRUE(Succeeded(other));
            EXPECT_EQ(Shown(other, name), byName) << "from a bag";
        }
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
