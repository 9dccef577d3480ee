/*
 * Checks the small helpers on which attribute handling rests: conversion between number types,
 * parsing and formatting of numbers, and matching of units. ValueAs and ConvertValue answer
 * nothing where a number has no sensible value in the target type, LacksValueAs asks the same in
 * advance, and LacksFieldValueAs is the stricter question for a header field. ConvertNumber always
 * gives some number, as a block of values needs. The unit helpers work on converters and answer
 * factors, or throw if the units do not suit.
 */
#include <cfloat>
#include <cmath>
#include <vector>

#include "dodivizod/storage/Core/AttributeValue.h"
#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitConverterRecord.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/FixedHeader/ValueRules.h"
#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace Storage;
using Helpers = ScratchTest;

TEST_F(Helpers, NumbersConvertByTruncationAndLowBits) {
    // An integer keeps its low bits in the target type: 4000000000 - 2^32 is -294967296. A
    // floating number first loses its fraction, then does the same, so 300.7 becomes 300 and 300 -
    // 256 = 44. Text is not parsed, so "5" has no number.
    EXPECT_EQ(ValueAs<std::uint16_t>(std::int8_t{-1}), 65535);
    EXPECT_EQ(ValueAs<std::int32_t>(4000000000U), -294967296);
    EXPECT_EQ(ValueAs<std::int16_t>(70000.0F), 4464);
    EXPECT_EQ(ValueAs<std::uint8_t>(300.7), 44);
    EXPECT_EQ(ValueAs<std::uint32_t>(-1.0), 4294967295U);
    EXPECT_EQ(ValueAs<std::uint64_t>(1e19), 10000000000000000000U);
    EXPECT_EQ(ValueAs<float>(UINT64_MAX), 0x1p64F);
    EXPECT_EQ(ValueAs<int>(std::string("5")), std::nullopt);
}

TEST_F(Helpers, AFloatingValueWithoutACutInTheIntermediateIntegerHasNoIntegerValue) {
    constexpr double inf = INFINITY;
    for (const double value : {double{NAN}, inf, -inf, 1e300, -1e300}) {
        EXPECT_EQ(ValueAs<std::int8_t>(value), std::nullopt) << value;
        EXPECT_EQ(ValueAs<std::int32_t>(value), std::nullopt) << value;
        EXPECT_EQ(ValueAs<std::int64_t>(value), std::nullopt) << value;
        EXPECT_EQ(ValueAs<std::uint8_t>(value), std::nullopt) << value;
        EXPECT_EQ(ValueAs<std::uint64_t>(value), std::nullopt) << value;
        // As a float, 1e300 is infinite, so going through float must not create an integer value
        // either.
        EXPECT_EQ(ValueAs<std::int16_t>(ConvertNumber<float>(value)), std::nullopt) << value;
        EXPECT_EQ(TypeOf(ConvertValue(value, AttributeType::UInt32)), AttributeType::None) << value;
        EXPECT_TRUE(LacksValueAs(value, AttributeType::Int64)) << value;
        // Into a double every value goes, and a block of values converts without failing.
        EXPECT_TRUE(ValueAs<double>(value)) << value;
        // The block conversion puts INT64_MIN in place of a number without a cut. Its low 16 bits
        // are zero, hence the 0 for the narrower type.
        EXPECT_EQ(ConvertNumber<std::int64_t>(value), INT64_MIN) << value;
        EXPECT_EQ(ConvertNumber<std::int16_t>(value), 0) << value;
    }

    // The bounds: a cut must lie from -2^63 to 2^64 - 1, where some integer type holds it, whatever the target.
    const struct {
        AttributeType type;
        double value;
        std::optional<std::int64_t> expected;
    } bounds[] = {
        {AttributeType::Int32, -2147483649.0, INT32_MAX},
        {AttributeType::Int32, 2147483648.0, INT32_MIN},
        {AttributeType::Int8, 3e9, 0},
        {AttributeType::Int8, 2147483647.0, -1},
        {AttributeType::UInt8, 3e9, 0},
        {AttributeType::Int16, -0x1p63, 0},
        {AttributeType::Int16, -0x1p63 - 2048, std::nullopt},
        {AttributeType::Int64, -0x1p63, INT64_MIN},
        {AttributeType::Int64, 0x1p63, INT64_MIN},
        {AttributeType::Int64, 0x1p63 - 1024, INT64_MAX - 1023},
        {AttributeType::Int16, 0x1p64 - 2048, -2048},
        {AttributeType::UInt64, -0x1p63, INT64_MIN},
        {AttributeType::UInt64, 0x1p64 - 2048, -2048},
        {AttributeType::UInt64, 0x1p64, std::nullopt},
        {AttributeType::UInt8, 0x1p64, std::nullopt},
    };
    for (const auto& [type, value, expected] : bounds) {
        const AttributeValue converted = ConvertValue(value, type);
        // Reading back as 64 bits gives one type to compare all targets in. A failed conversion
        // holds no number, and so it compares equal to nullopt.
        EXPECT_EQ(ValueAs<std::int64_t>(converted), expected) << type << " " << value;
        // The question asked in advance must agree with the conversion, since callers use it to
        // refuse a value before they convert it.
        EXPECT_EQ(LacksValueAs(value, type), !expected) << type << " " << value;
    }
}

TEST_F(Helpers, ANumberConvertsAlikeWhateverTypeCarriesIt) {
    // Each number as integer and floating types carry it; the cut of a fraction is the number.
    const struct {
        std::int64_t number;
        std::vector<AttributeValue> carriers;
    } numbers[] = {
        {4294967301, {std::uint64_t{4294967301}, 4294967301.0, 4294967301.9}},
        {-4294967291, {-4294967291.0, -4294967291.5}},
        {70000, {std::int32_t{70000}, std::uint32_t{70000}, 70000.7, 70000.0F}},
        {-1, {std::int8_t{-1}, -1.0, -1.9F}},
        {INT64_MIN, {-0x1p63, -0x1p63F, std::uint64_t{0x8000000000000000U}, 0x1p63}},
        {static_cast<std::int64_t>(0xFFFFFFFFFFFFF800U), {std::uint64_t{0xFFFFFFFFFFFFF800U}, 0x1p64 - 2048.0}},
    };
    // The 64-bit integer is the reference: each carrier, converted into each of the eight integer
    // types, must end up with the same value as it does.
    for (const auto& [number, carriers] : numbers)
        for (const AttributeValue& carrier : carriers)
            for (const AttributeType type :
                 {AttributeType::Int8, AttributeType::Int16, AttributeType::Int32, AttributeType::Int64,
                  AttributeType::UInt8, AttributeType::UInt16, AttributeType::UInt32, AttributeType::UInt64})
                EXPECT_EQ(ValueAs<std::int64_t>(ConvertValue(carrier, type)),
                          ValueAs<std::int64_t>(ConvertValue(number, type)))
                    << number << " as type " << TypeOf(carrier) << " into type " << type;
}

TEST_F(Helpers, ADoubleWithoutAFiniteNearestFloatOrWhoseNearestIsAFalseZeroHasNoFloatValue) {
    constexpr float largest = FLT_MAX;
    // Halfway between the largest float and 2^128 a double rounds to even, which is up; halfway between zero and the
    // smallest float, to even as well, which is down.
    const double halfway = double{largest} + 0x1p103;
    constexpr float smallest = 0x1p-149F;
    // 2^-150 is half the smallest float and rounds to zero, which would pass a nonzero number off
    // as 0, so it has no float value. The next double above it rounds to the smallest float and is
    // accepted. A true zero stays a value, and so does 1e-40, although a float holds it with fewer
    // digits.
    const struct {
        double value;
        std::optional<float> expected;
    } cases[] = {
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {INFINITY, std::nullopt},
        {double{NAN}, std::nullopt},
        {halfway, std::nullopt},
        {-halfway, std::nullopt},
        {std::nextafter(halfway, 0.0), largest},
        {-std::nextafter(halfway, 0.0), -largest},
        {0.1, 0.1F},
        {1e-300, std::nullopt},
        {-1e-300, std::nullopt},
        {0x1p-150, std::nullopt},
        {std::nextafter(0x1p-150, 1.0), smallest},
        {-std::nextafter(0x1p-150, 1.0), -smallest},
        {1e-40, 1e-40F},
        {0.0, 0.0F},
        {-0.0, -0.0F},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(ValueAs<float>(value), expected) << value;
        EXPECT_EQ(LacksValueAs(value, AttributeType::Float), !expected) << value;
        // A refused conversion must leave no value at all, not a float that is infinite or zero.
        EXPECT_EQ(TypeOf(ConvertValue(value, AttributeType::Float)),
                  expected ? AttributeType::Float : AttributeType::None)
            << value;
    }
    // A block converts without a cast that C++ leaves undefined: beyond the range lies the infinity of its sign, and
    // below it the zero.
    EXPECT_EQ(ConvertNumber<float>(1e300), INFINITY);
    EXPECT_EQ(ConvertNumber<float>(1e-300), 0.0F);
    EXPECT_EQ(ConvertNumber<float>(-halfway), -INFINITY);
    EXPECT_TRUE(std::isnan(ConvertNumber<float>(double{NAN})));

    // A float is itself, and a double holds every float.
    EXPECT_TRUE(ValueAs<float>(INFINITY));
    EXPECT_EQ(ValueAs<double>(-INFINITY), -INFINITY);
    EXPECT_FALSE(LacksValueAs(NAN, AttributeType::Float));
}

TEST_F(Helpers, AFloatFieldTakesOnlyAFiniteNumberOfEveryType) {
    // NAN and INFINITY are floats as they stand and doubles only in braces, so the table has both
    // carriers. A float infinity does have a float value, as the test above shows, yet a field
    // refuses it. Text is not judged by this check, so the word "nan" is not refused here.
    const struct {
        AttributeValue value;
        AttributeType field;
        bool refused;
    } cases[] = {
        {NAN, AttributeType::Float, true},
        {-INFINITY, AttributeType::Float, true},
        {double{INFINITY}, AttributeType::Float, true},
        {1e-300, AttributeType::Float, true},
        {FLT_MAX, AttributeType::Float, false},
        {0x1p-149F, AttributeType::Float, false},
        {std::int64_t{1} << 62, AttributeType::Float, false},
        // A double field holds every finite double; an integer field refuses what it always did.
        {NAN, AttributeType::Double, true},
        {double{INFINITY}, AttributeType::Double, true},
        {1e300, AttributeType::Double, false},
        {NAN, AttributeType::Int16, true},
        {std::string("nan"), AttributeType::Float, false},
    };
    for (const auto& [value, field, refused] : cases) {
        // The trace names the alternative that the value holds and the field type, because a NAN
        // would look the same for both carriers.
        SCOPED_TRACE(testing::PrintToString(value.index()) + " to " + std::to_string(field));
        EXPECT_EQ(LacksFieldValueAs(value, field), refused);
    }
}

#ifdef STORAGE_SANITIZES_UNDEFINED
// A write rule casts without a check of its own, since its write has checked the item's extremes before. C++ leaves
// the cast of a value that no integer holds undefined, so that a compiler may answer anything; the sanitized build
// stops at each one that runs, so that a write whose check was bypassed does not go unnoticed.
TEST(HelpersDeathTest, TheSanitizedBuildStopsAWriteRuleThatCastsAValueWhichNoIntegerHolds) {
    // Either factor can spoil the product: a scale that is not a number, an infinite value, or a
    // scale that is merely too large. The reports are regular expressions, which is why the plus
    // sign is escaped.
    const struct {
        double scale;
        double value;
        const char* report;
    } cases[] = {{NAN, 1.0, "nan is outside the range"},
                 {1.0, -INFINITY, "-inf is outside the range"},
                 {1e300, 1.0, "1e\\+300 is outside the range"}};
    for (const auto& [scale, value, report] : cases) {
        // The volatile variable keeps the compiler from working out the cast while compiling, so
        // that it runs, and is caught, in the process that is expected to die.
        volatile double hidden = scale;
        const ScaleAndRound<std::int32_t> rule{hidden, 0};
        EXPECT_DEATH(static_cast<void>(rule(value)), report);
    }
}
#endif
TEST_F(Helpers, TheShortestNumberReadsBack) {
    EXPECT_EQ(FormatShortest(NAN), "nan");
    EXPECT_EQ(FormatShortest(-INFINITY), "-inf");
    EXPECT_EQ(FormatShortest(1e300), "1e+300");
    // The shortest text that reads back is used, and not the digits 0.1000000000000000055 that the
    // double really holds.
    EXPECT_EQ(FormatShortest(0.1), "0.1");
}

TEST_F(Helpers, ALeadingNumberMayHaveBlanksASignAndATail) {
    // Blanks and tabs before the number are skipped and what follows it is ignored. Only one sign
    // is allowed, and a number beyond the range of the type gives nothing rather than its limit.
    EXPECT_EQ(ParseLeadingNumber<int>(" \t+12abc"), 12);
    EXPECT_EQ(ParseLeadingNumber<double>("-1.5e3 um"), -1500.0);
    for (const char* text : {"", "+", "+-1", "  x12", "99999999999"})
        EXPECT_FALSE(ParseLeadingNumber<int>(text)) << text;
    // No text gives a number that is not finite.
    for (const char* text : {"inf", "-INFINITY", "+inf", "nan", "-nan(1)", "1e999"})
        EXPECT_FALSE(ParseLeadingNumber<double>(text)) << text;
    // The range is that of the requested type: 1e39 is a fine double but lies above the largest
    // float, about 3.4e38.
    EXPECT_FALSE(ParseLeadingNumber<float>("1e39"));
    std::string_view word = "3e5 rest";
    // A word must be a number of the requested type up to its end. As an integer, "3e5" would stop
    // after the 3, so nothing is consumed, and the same view can then be tried as a double.
    EXPECT_FALSE(ConsumeNumberWord<int>(word));
    EXPECT_EQ(word, "3e5 rest");
    EXPECT_EQ(ConsumeNumberWord<double>(word), 3e5);
    EXPECT_EQ(word, " rest");

    // A number may end at a mark that the caller names, and nowhere else.
    for (const char* text : {"29810\"a\"", "-7.5\"", "1e-400\""}) {
        word = text;
        // Without the named mark the quote belongs to the word and spoils it, and the view must
        // stay as it was for the second attempt. With the mark the number ends before the quote,
        // which is left for the caller. 1e-400 is accepted although a double can hold it only as
        // 0.
        EXPECT_FALSE(ConsumeNumberWord<double>(word)) << text;
        EXPECT_TRUE(ConsumeNumberWord<double>(word, "\"")) << text;
        EXPECT_TRUE(word.starts_with('"')) << text;
    }
    // The mark ends a number but does not excuse a bad one: a fraction or an exponent is still no
    // integer, and the single quote is not the mark that was named.
    for (const char* text : {"3e5\"", "2.\"", "1.5x\"", "7'"}) {
        word = text;
        EXPECT_FALSE(ConsumeNumberWord<int>(word, "\"")) << text;
        EXPECT_EQ(word, text);
    }
}

TEST_F(Helpers, AConverterSurvivesItsRecord) {
    const HeightConverter height(Unit::NanoMeters, 5e-7, 1.0, 1.25);
    UnitConverterRecord record;
    record.Set(height);
    // The record keeps names for the category and unit and three parameters, with the wavelength
    // of 5e-7 first. Comparing it whole would also show parameters in the wrong order.
    EXPECT_EQ(record, (UnitConverterRecord{"HeightCat", "NanoMeters", {5e-7, 1.0, 1.25}}));
    EXPECT_TRUE(record.MakeUnitConverter()->IsSameAs(height));
    // Category names are found regardless of case. An unknown name gives 0 and a number without a
    // name gives an empty text, so callers have to check for these.
    EXPECT_EQ(UnitCategoryFromName("powerdensity2dcat"), 23);
    EXPECT_EQ(UnitCategoryFromName("NoSuchCat"), 0);
    EXPECT_EQ(UnitCategoryToName(30), "");
}

TEST_F(Helpers, AnUnknownResolutionIsMinusOneOfALinearUnit) {
    // One number already has a linear unit, which must be kept, and the other has none and is
    // given meters.
    UnitNumber millimeters(0.5, new LinearConverter(Unit::MilliMeters));
    UnitNumber plain(0.5);
    for (UnitNumber* resolution : {&millimeters, &plain}) SetUnknownResolution(*resolution);
    EXPECT_EQ(millimeters.GetUnitManager().GetConverter()->GetUnit(), Unit(Unit::MilliMeters));
    EXPECT_EQ(plain.GetUnitManager().GetType(), UnitConverter::LinearCat);
    EXPECT_EQ(plain.GetUnitManager().GetConverter()->GetUnit(), Unit(Unit::Meters));
    // The -1 is the value in the number's own unit. It is not converted from meters, which would
    // give -1000 for millimeters.
    EXPECT_EQ(millimeters.GetValue(), -1.0);
    EXPECT_EQ(plain.GetValue(), -1.0);
}

TEST_F(Helpers, AWriteScalesIntoTheStoredUnitOrStoresPlainNumbersAsTheyAre) {
    // The stored unit is the meter, so the factor is the size of one source unit in meters. A
    // fringe is half a wave, hence 632.8e-9 / 2 = 316.4e-9. Numbers without a unit are stored as
    // they are, with a factor of 1, but counts are a unit that cannot become a height.
    const HeightConverter stored(Unit::Meters, 632.8e-9);
    EXPECT_DOUBLE_EQ(GetWriteScale(UnitManager(new HeightConverter(Unit::NanoMeters)), stored), 1e-9);
    EXPECT_DOUBLE_EQ(GetWriteScale(UnitManager(new HeightConverter(Unit::Fringes, 632.8e-9)), stored), 316.4e-9);
    EXPECT_EQ(GetWriteScale(UnitManager(new NoUnitsConverter), stored), 1.0);
    EXPECT_EQ(Attempt([&] { GetWriteScale(UnitManager(new CountsConverter), stored); }).GetCode(),
              StatusCode::UnsuitableConverter);
    EXPECT_EQ(ValueIn(UnitNumber(2e-6, new LinearConverter), Unit::MicroMeters), 2.0);
    // A number without a unit is refused here, although a surface without units is written
    // unchanged above.
    EXPECT_EQ(Attempt([] { ValueIn(UnitNumber(2), Unit::Meters); }).GetCode(), StatusCode::UnsuitableConverter);
}

TEST_F(Helpers, MatchingUnitsChangesAllAxesOrNone) {
    const LateralConverter pixels(3e-6);
    DoubleMatrix2D matrix = SampleSurface();
    // The resolution of the X axis serves as the witness of a change, so it is fetched anew at
    // each call.
    const auto resolution = [&] { return matrix.GetXUnitManager().GetConverter()->GetParameter(0); };

    // The first two converters suit and only the third does not. The X axis must still keep its
    // 1.5e-6, so all three have to be checked before the first is set.
    const Status refused = Attempt([&] { MatchUnitConverters(matrix, {pixels, pixels, CountsConverter()}); });
    EXPECT_EQ(refused.GetCode(), StatusCode::UnsuitableConverter);
    EXPECT_EQ(refused.GetMessage(), "Z unit converter");
    EXPECT_EQ(resolution(), 1.5e-6);

    // The answer is the factor for the heights, here the 5e-7 meters of one wave, and the axes
    // have now taken the new resolution.
    EXPECT_DOUBLE_EQ(MatchUnitConverters(matrix, {pixels, pixels, HeightConverter(Unit::Waves, 5e-7)}), 5e-7);
    EXPECT_EQ(resolution(), 3e-6);

    // Heights without a unit have nothing to convert, so the factor is 1.
    matrix.GetZUnitManager().SetConverter(new NoUnitsConverter);
    EXPECT_EQ(MatchUnitConverters(matrix, {pixels, pixels, HeightConverter()}), 1.0);
    // An axis without a converter is a mistake of the caller and gives an invalid_argument, not
    // the status for an unsuitable unit.
    matrix.GetYUnitManager().SetConverter(nullptr);
    EXPECT_THROW(MatchUnitConverters(matrix, {pixels, pixels, pixels}), std::invalid_argument);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
