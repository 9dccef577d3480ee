/*
 * Checks how attributes of a data file are stored in HDF5 and read back. A test sets values
 * through the filer, reopens the file so that they must come from storage, and then reads them
 * through the same interface or looks at the stored form with h5dump. Where a file must hold
 * something the filer would not write, the test closes the filer, changes the file through the
 * HDF5 library with Edit, and opens it again. Failures are read from the status of the attributes
 * object after the call in question.
 */
#include <cfloat>
#include <cmath>

#include "tests/storage/Hdf5/ContainerTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class Hdf5Attributes : public ContainerTest {
protected:
    // Asks the filer at each call, so that a test can reopen the file without keeping a reference
    // from before.
    DataAttributes& Attributes() const { return *filer_->GetDataAttributes(); }
    // The bag starts empty, so the names found in it afterwards come from the file.
    PropertyBag Bag(const std::string& name) const {
        PropertyBag bag;
        Attributes().GetAttribute(name, bag, false, true);
        return bag;
    }

    // Reopened for update because a file opened with Create takes values but does not read them
    // back, as AccessIsThatOfTheFile shows.
    Filer filer_ = CreateToUpdate();
};

TEST_F(Hdf5Attributes, EveryTypeHasItsStoredFormAndComesBack) {
    // One table serves both passes: the first sets name and value and drops the rest through its
    // unnamed pack, the second compares the type number, the stored HDF5 type and the text that
    // h5dump prints. The integers lie at or near the ends of their ranges or need their full
    // width, so a wrong size or sign shows.
    const auto forEachValue = [](auto action) {
        action("a", std::int8_t{-2}, 1, "H5T_STD_I8LE", "-2");
        action("b", std::int16_t{-300}, 2, "H5T_STD_I16LE", "-300");
        action("c", std::int32_t{-70000}, 3, "H5T_STD_I32LE", "-70000");
        action("d", INT64_MIN, 4, "H5T_STD_I64LE", "-9223372036854775808");
        action("e", std::uint8_t{255}, 5, "H5T_STD_U8LE", "255");
        action("f", std::uint16_t{65535}, 6, "H5T_STD_U16LE", "65535");
        action("g", UINT32_MAX, 7, "H5T_STD_U32LE", "4294967295");
        action("h", UINT64_MAX, 8, "H5T_STD_U64LE", "18446744073709551615");
        action("i", 1.5F, 9, "H5T_IEEE_F32LE", "1.5");
        action("j", 300.7, 10, "H5T_IEEE_F64LE", "300.7");
        action("k", "text"s, 11, "STRSIZE H5T_VARIABLE; STRPAD H5T_STR_NULLTERM; CSET H5T_CSET_ASCII", "\"text\"");
        action("empty", ""s, 11, "CSET H5T_CSET_ASCII", "\"\"");
        action("l", L"wide"s, 12, "STRSIZE H5T_VARIABLE; STRPAD H5T_STR_NULLTERM; CSET H5T_CSET_UTF8", "\"wide\"");
        action("m", TimeStampRecord{1234567890, 999, -60, 1}, 16,
               R"(H5T_STD_I64LE "time"; H5T_STD_U16LE "millitm"; H5T_STD_I16LE "timezone"; H5T_STD_I16LE "dstflag";)",
               "{ 1234567890, 999, -60, 1 }");
    };
    forEachValue([&](const char* name, const auto& value, auto...) { Attributes().SetAttribute(name, value); });
    Attributes().SetAttribute("window", sampleWindow);
    Attributes().SetAttribute("number", UnitNumber(2.5, std::make_unique<HeightConverter>(Unit::Waves, 5e-7)));
    Reopen(*filer_);

    // The expected texts below have single blanks because Dump joins the words of the output that
    // way.
    const auto dump = [&](const std::string& name) { return Dump("-a /Attributes/System/" + name); };
    forEachValue([&]<class T>(const char* name, const T& value, int type, const char* form, const char* text) {
        EXPECT_EQ(Attributes().GetAttributeType(name), type) << name;
        EXPECT_TRUE(Attributes().GetAttribute(name, T{}) == value) << name;
        // A single value is stored as a one-dimensional array of one element, not as a scalar;
        // h5dump prints this as ( 1 ) / ( 1 ).
        EXPECT_THAT(dump(name), AllOf(HasSubstr(form), HasSubstr("( 1 ) / ( 1 ) } DATA { (0): "s + text + " }")));
    });
    EXPECT_THAT(
        dump("window"),
        HasSubstr(R"("RowStart"; H5T_STD_I32LE "ColumnStart"; H5T_STD_I32LE "Width"; H5T_STD_I32LE "Height";)"));
    EXPECT_THAT(dump("window"), HasSubstr("{ 3, 5, 7, 6 }"));
    EXPECT_THAT(dump("number"),
                HasSubstr(R"(H5T_VLEN { H5T_IEEE_F64LE} "Parameters"; } "Converter"; H5T_IEEE_F64LE "Value";)"));
    // The unit is stored with the value: category, unit name and the converter's parameters, of
    // which the first is the wavelength given above.
    EXPECT_THAT(dump("number"), HasSubstr(R"({ { "HeightCat", "Waves", (5e-07, 0.5, 1) }, 2.5 })"));
    // The getters hand out objects that the caller must delete, hence the unique_ptr around each.
    EXPECT_EQ(*std::unique_ptr<Window2D>(Attributes().GetWindow2D("window")), sampleWindow);
    // 2.5 waves of 5e-7 m are 1.25e-6 m, so the converter was rebuilt and not just the value.
    EXPECT_DOUBLE_EQ(std::unique_ptr<UnitNumber>(Attributes().GetUnitNumber("number"))->GetValue(Unit::Meters),
                     1.25e-6);
    // A finite number out of range is cut, not refused: 300.7 becomes 300, and 300 - 256 = 44 is
    // what fits into eight bits.
    EXPECT_EQ(Attributes().GetAttribute("j", std::uint8_t{0}), 44);
    // Wide text is not converted to narrow text; the caller gets the default.
    EXPECT_EQ(Attributes().GetAttribute("l", "default"s), "default");
    EXPECT_THAT(Printed(), IsEmpty());

    Close(*filer_);
    Edit([](StoredFile& file) {
        const hid_t stamp = file.Own(H5Aopen_by_name(file.Id(), "/Attributes/System", "m", H5P_DEFAULT, H5P_DEFAULT));
        // The members are packed in the file: 8 + 2 + 2 + 2 = 14 bytes, without the padding that a
        // struct in memory may have at its end.
        EXPECT_EQ(H5Aget_storage_size(stamp), 14U);
    });
}

// NaN, the infinities and numbers beyond the range of the integer type give the caller's default
// and WrongDataType. This differs from 300.7 read as eight bits, which still yields a value.
TEST_F(Hdf5Attributes, AStoredNumberWithoutAnIntegerValueReadsAsTheDefault) {
    Attributes().SetAttribute("kept", 1);
    Close(*filer_);
    const struct {
        const char* name;
        double value;
        // The text by which the error message names the value.
        const char* shown;
    } cases[] = {{"nan", NAN, "nan"}, {"inf", INFINITY, "inf"}, {"-inf", -INFINITY, "-inf"}, {"huge", 1e300, "1e+300"}};
    Edit([&](StoredFile& file) {
        for (const auto& [name, value, shown] : cases) {
            file.SetAttribute("/Attributes/System", name, H5T_IEEE_F64LE, &value);
            // Converting 1e300 to float is undefined, as it exceeds the range. FLT_MAX, about
            // 3.4e38, stands in for it and is still too large for the integer types read below.
            const float single = std::isfinite(value) ? FLT_MAX : static_cast<float>(value);
            file.SetAttribute("/Attributes/System", name + "F"s, H5T_IEEE_F32LE, &single);
        }
    });
    const Filer filer = OpenToRead();
    DataAttributes& attributes = *filer->GetDataAttributes();
    for (const auto& [name, value, shown] : cases) {
        // The defaults run from 7 to 11, so a result left over from an earlier read cannot pass
        // for the right one.
        EXPECT_EQ(attributes.GetAttribute(name, std::int32_t{7}), 7) << name;
        EXPECT_TRUE(Failed(attributes, StatusCode::WrongDataType, name + " holds "s + shown + ", which no int32"));
        EXPECT_EQ(attributes.GetAttribute(name, std::int64_t{8}), 8) << name;
        EXPECT_TRUE(Failed(attributes, StatusCode::WrongDataType)) << name;
        EXPECT_EQ(attributes.GetAttribute(name, std::uint64_t{9}), 9U) << name;
        EXPECT_TRUE(Failed(attributes, StatusCode::WrongDataType)) << name;
        EXPECT_EQ(attributes.GetAttribute(name + "F"s, std::int8_t{10}), 10) << name;
        EXPECT_TRUE(Failed(attributes, StatusCode::WrongDataType)) << name;
        EXPECT_EQ(attributes.GetAttribute(name + "F"s, std::uint16_t{11}), 11) << name;
        EXPECT_TRUE(Failed(attributes, StatusCode::WrongDataType)) << name;
        // The number itself comes back whole.
        const double read = attributes.GetAttribute(name, 0.0);
        // NaN is unequal to itself and needs its own test.
        EXPECT_TRUE(read == value || (std::isnan(read) && std::isnan(value))) << name;
        // The failed reads before leave no trace in the status of a good one.
        EXPECT_TRUE(Succeeded(attributes));
    }
}

TEST_F(Hdf5Attributes, ANumberSetOnAnIntegerAttributeKeepsItsOwnType) {
    // An attribute takes the type of each value it is given, so no value is ever cut to the former type.
    Attributes().SetAttribute("count", std::int32_t{12});
    // The attribute exists as an int32 at this point. Converting NaN to that type would lose it,
    // so the stored type has to change with the value.
    Attributes().SetAttribute("count", double{NAN});
    EXPECT_TRUE(Succeeded(Attributes()));
    Attributes().SetAttribute("countF", std::int16_t{12});
    Attributes().SetAttribute("countF", float{-INFINITY});
    Reopen(*filer_);
    EXPECT_EQ(Attributes().GetAttributeType("count"), AttributeType::Double);
    // The stored NaN is now subject to the same rule as one written from outside: an integer read
    // gives the default.
    EXPECT_EQ(Attributes().GetAttribute("count", std::int32_t{-1}), -1);
    EXPECT_TRUE(Failed(Attributes(), StatusCode::WrongDataType));
    EXPECT_THAT(Dump("-a /Attributes/System/count"), AllOf(HasSubstr("H5T_IEEE_F64LE"), HasSubstr("(0): nan }")));
    EXPECT_THAT(Dump("-a /Attributes/System/countF"), AllOf(HasSubstr("H5T_IEEE_F32LE"), HasSubstr("(0): -inf }")));
}

TEST_F(Hdf5Attributes, ANumberTakesItsStoredUnit) {
    Attributes().SetAttribute("Step", Length(5, Unit::MicroMeters));
    Reopen(*filer_);
    UnitNumber number = Length(1, Unit::MilliMeters);
    // The number passed in is in millimeters. Had it kept that unit and taken just the 5, the
    // result would be 5e-3 m instead of 5e-6.
    Attributes().GetAttribute("Step", number);
    EXPECT_DOUBLE_EQ(number.GetValue(Unit::Meters), 5e-6);
}

// Three sessions on one file: the first stores the starting values, the second removes, retypes
// and replaces them, and the third checks the result and then removes the last bag.
TEST_F(Hdf5Attributes, EveryChangeIsStored) {
    for (const char* name : {"Removed", "Retyped", "To bag", "Back"}) Attributes().SetAttribute(name, 1);
    Attributes().SetAttribute("Case", "abc"s);
    Attributes().SetAttribute("Wide", L"abc"s);
    Attributes().SetAttribute("To value", BagOf({{"x", 1}}));
    Reopen(*filer_, DataFiler::ReadWrite);

    Attributes().RemoveAttribute("Removed");
    // Removed and set again to the same value within one session: the removal must not win when
    // the file is written.
    Attributes().RemoveAttribute("Back");
    Attributes().SetAttribute("Back", 1);
    Attributes().SetAttribute("Retyped", "first"s);
    // Of two values set in one session the later is stored.
    Attributes().SetAttribute("Retyped", "second"s);
    // The new text differs from the stored one in case alone and still counts as a change.
    Attributes().SetAttribute("Case", "ABC"s);
    Attributes().SetAttribute("Wide", L"Äbc €"s);
    Attributes().SetAttribute("To bag", BagOf({{"y", 2}}));
    Attributes().SetAttribute("To value", 7);
    Reopen(*filer_, DataFiler::ReadWrite);

    EXPECT_FALSE(Attributes().HasAttribute("Removed"));
    EXPECT_EQ(Attributes().GetAttribute("Back", 0), 1);
    EXPECT_EQ(Attributes().GetAttribute("Retyped", ""s), "second");
    EXPECT_EQ(Attributes().GetAttribute("Case", ""s), "ABC");
    EXPECT_EQ(Attributes().GetAttribute("Wide", L""s), L"Äbc €");
    // Looks at the raw bytes of the file, where wide text stands as UTF-8.
    EXPECT_THAT(ReadBytes(Scratch()), HasSubstr("Äbc €"));
    EXPECT_THAT(NamesIn(Bag("To bag")), ElementsAre("y"));
    EXPECT_EQ(Attributes().GetAttribute("To value", 0), 7);

    Attributes().RemoveAttribute("To bag");
    Reopen(*filer_);
    EXPECT_FALSE(Attributes().HasAttribute("To bag")) << "its former value must not come back";
    // "To value" became a number and "To bag" is gone, so no bag is left and the list of bag names
    // goes too.
    EXPECT_THAT(Dump(), Not(HasSubstr("Property Bag List")));
}

// A refused value reports its failure at the call that sets it and leaves what was there before:
// "Bag" keeps its former content, and "Text" does not come into being.
TEST_F(Hdf5Attributes, WhatCannotBeStoredIsRefusedAtOnce) {
    // Half of a surrogate pair is no character and has no form in UTF-8.
    const std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    Attributes().SetAttribute("Bag", BagOf({{"kept", 1}}));
    // The status code expected, and the call that must cause it. The text with a zero byte is
    // refused because a variable-length string in HDF5 ends at the first zero.
    const std::vector<std::pair<int, std::function<void()>>> cases = {
        {38, [&] { Attributes().SetAttribute("Text", surrogate); }},
        {38, [&] { Attributes().SetAttribute("Text", "cut\0off"s); }},
        {38,
         [&] {
             // The member "a" alone could be stored, but a bag is taken whole or not at all.
             Attributes().SetAttribute("Bag", BagOf({{"a", 1}, {"b", surrogate}}));
         }},
        {22, [&] { Attributes().SetAttribute("", 1); }},
        {22, [&] { Attributes().SetAttribute("Two\nlines", PropertyBag()); }},
    };
    for (const auto& [code, set] : cases) {
        set();
        EXPECT_EQ(Code(Attributes()), code);
    }
    // A number with this kind of unit is answered with an exception, unlike the cases above, which
    // set the status.
    EXPECT_THROW(Attributes().SetAttribute("Text", UnitNumber(1, UnitManager())), std::invalid_argument);
    Reopen(*filer_);
    EXPECT_FALSE(Attributes().HasAttribute("Text"));
    EXPECT_THAT(NamesIn(Bag("Bag")), ElementsAre("kept"));
}

TEST_F(Hdf5Attributes, BagsMirrorTheHostsAndSurviveAnUpdateThatNeverLooksAtThem) {
    // The names are chosen to be confused: "AB" begins with "A", and below "A.window" is an
    // attribute of its own while "y.z" is a member with a dot in its name.
    Attributes().SetAttribute("A", BagOf({{"x", std::int16_t{1}}, {"gone", 2}}));
    Attributes().SetAttribute("AB", BagOf({{"q", 3}}));
    Reopen(*filer_, DataFiler::ReadWrite);
    // Setting a bag replaces the whole of it, so "gone" must vanish, and "x" may change its type.
    Attributes().SetAttribute("A", BagOf({{"x", 10}, {"y.z", Length(5, Unit::NanoMeters)}}));
    Attributes().SetAttribute("A.window", sampleWindow);
    // This session opens the file for update and touches no attribute. The bags must still be
    // there after it.
    Reopen(*filer_, DataFiler::ReadWrite);
    Reopen(*filer_);

    // The list holds one name to a line, which is why a bag whose name has a line break is
    // refused.
    EXPECT_EQ(Attributes().GetAttribute("Property Bag List", ""s), "A\nAB\n");
    EXPECT_THAT(NamesIn(Bag("A")), ElementsAre("x", "y.z"));
    for (const bool overwrite : {false, true}) {
        // The bag already has members when it is filled: "own" stays in both rounds, and overwrite
        // decides whether "x" keeps its 99 or takes the stored 10.
        PropertyBag bag = BagOf({{"x", 99}, {"own", 1}});
        Attributes().GetAttribute("A", bag, true, overwrite);
        EXPECT_THAT(NamesIn(bag), ElementsAre("own", "x", "y.z"));
        EXPECT_EQ(std::get<std::int32_t>(*bag.Find("x")), overwrite ? 10 : 99);
    }
}

// A file opened with Create refuses reading with code 3, and one opened to read refuses setting
// with 4 and removing with 39. The read gives its default, 5, not the stored 1.
TEST_F(Hdf5Attributes, AccessIsThatOfTheFile) {
    Reopen(*filer_, DataFiler::Create);
    Attributes().SetAttribute("Value", 1);
    EXPECT_TRUE(Attributes().HasAttribute("Value"));
    EXPECT_EQ(Attributes().GetAttribute("Value", 5), 5);
    EXPECT_EQ(Code(Attributes()), 3);
    Reopen(*filer_);
    Attributes().SetAttribute("Value", 2);
    EXPECT_EQ(Code(Attributes()), 4);
    Attributes().RemoveAttribute("Value");
    EXPECT_TRUE(Failed(Attributes(), 39, "File not open for writing"));
}

TEST_F(Hdf5Attributes, UnreadableOnesArePassedOverKeptAndCanBeReplaced) {
    // This name sorts after the four bad ones, so a reader that goes by name and gives up at the
    // first of them would miss it.
    Attributes().SetAttribute("z", 1);
    Close(*filer_);
    Edit([](StoredFile& file) {
        const std::array<double, 64> many{};
        file.SetAttribute("/Attributes/System", "big-endian", H5T_STD_I32BE, many.data());
        file.SetAttribute("/Attributes/System", "many", H5T_NATIVE_DOUBLE, many.data(), many.size());
        // Zero elements: the attribute exists but has no value.
        file.SetAttribute("/Attributes/System", "none", H5T_NATIVE_DOUBLE, many.data(), 0);
        file.SetText("/Attributes/System", "null", nullptr);
    });
    Reopen(*filer_, DataFiler::ReadWrite);
    EXPECT_EQ(Attributes().GetAttribute("z", 0), 1);
    EXPECT_TRUE(Succeeded(Attributes()));
    for (const char* name : {"big-endian", "many", "none", "null"})
        EXPECT_FALSE(Attributes().HasAttribute(name)) << name;
    // Each attribute passed over leaves one printed message, while the status of the attributes
    // stays good.
    EXPECT_THAT(Printed(), ElementsAre(HasSubstr("Unknown attribute data type"), HasSubstr("Error 35"),
                                       HasSubstr("Error 35"), HasSubstr("Attribute Read: null string")));

    Attributes().SetAttribute("many", 2);
    Reopen(*filer_);
    EXPECT_EQ(Attributes().GetAttribute("many", 0), 2);
    // The file was updated in between, and an attribute that could not be read was not dropped.
    EXPECT_THAT(Dump(), HasSubstr("big-endian"));
}

// The file brings its own "Window2D - V1" with the members in another order. Big-endian 32-bit
// members hold the same values, so that type is used; eight-bit members end at 127 and could not
// hold 640, so the usual type is written instead.
TEST_F(Hdf5Attributes, ANamedTypeOfTheFileIsUsedUnlessItWouldChangeValues) {
    for (const hid_t memberType : {H5T_STD_I32BE, H5T_STD_I8LE}) {
        // Both rounds need a new file, since creating the group "DataTypes" a second time would
        // fail.
        Reopen(*filer_, DataFiler::Create);
        Close(*filer_);
        Edit([&](StoredFile& file) {
            const hid_t type = file.Own(H5Tcreate(H5T_COMPOUND, 16));
            std::size_t index = 0;
            for (const char* name : {"Width", "Height", "RowStart", "ColumnStart"})
                H5Tinsert(type, name, 4 * index++, memberType);
            const hid_t group = file.Own(H5Gcreate2(file.Id(), "DataTypes", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
            H5Tcommit2(group, "Window2D - V1", type, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        });
        Reopen(*filer_, DataFiler::ReadWrite);
        Attributes().SetAttribute("Window", Window2D(1, 2, 640, 480));
        Reopen(*filer_);
        const std::unique_ptr<Window2D> window(Attributes().GetWindow2D("Window"));
        ASSERT_TRUE(window);
        EXPECT_EQ(*window, Window2D(1, 2, 640, 480));
        // The order of the numbers tells which type was used: width and height come first in the
        // file's own, the row and column start in the usual one.
        EXPECT_THAT(Dump("-a /Attributes/System/Window"),
                    HasSubstr(memberType == H5T_STD_I32BE ? "{ 640, 480, 1, 2 }" : "{ 1, 2, 640, 480 }"));
    }
}

// HDF5 itself tells names apart by case, so finding a renamed group is the work of the filer.
TEST_F(Hdf5Attributes, GroupsMatchInAnyCaseAndOnlyOnTheirWholePath) {
    Attributes().SetAttribute("Value", 1);
    Close(*filer_);
    const auto move = [&](const char* from, const char* to) {
        // Opens the file anew, so the filer must be closed before each move.
        Edit([&](StoredFile& file) { H5Lmove(file.Id(), from, file.Id(), to, H5P_DEFAULT, H5P_DEFAULT); });
    };
    // The inner group goes first, while its parent still has the name used in the path.
    move("/Attributes/System", "/Attributes/SYSTEM");
    move("/Attributes", "/attributes");
    Reopen(*filer_, DataFiler::ReadWrite);
    Attributes().SetAttribute("Value", Attributes().GetAttribute("Value", 0) + 1);
    Close(*filer_);
    // The 1 was found and the 2 went into the same renamed group.
    EXPECT_THAT(Dump("-a /attributes/SYSTEM/Value"), HasSubstr("(0): 2 }"));

    // "System" now lies at the root and its former parent has another name. Neither matches the
    // path, and a file without the group is no failure.
    move("/attributes/SYSTEM", "/System");
    move("/attributes", "/Elsewhere");
    Reopen(*filer_);
    EXPECT_FALSE(Attributes().HasAttribute("Value"));
    EXPECT_TRUE(Succeeded(Attributes()));
    Close(*filer_);

    // The name matches apart from its case, but it belongs to a soft link and not to a group, so
    // it can be neither used nor passed over.
    Edit([](StoredFile& file) { H5Lcreate_soft("/", file.Id(), "ATTRIBUTES", H5P_DEFAULT, H5P_DEFAULT); });
    Reopen(*filer_, DataFiler::ReadWrite);
    filer_->SetDataContext(&sampleWindow, nullptr, nullptr);
    EXPECT_TRUE(Failed(*filer_, 35, "Named item found but is wrong type: Name=ATTRIBUTES; Path=/Attributes/System"));
    filer_->Close();
    // Closing reports the same failure again.
    EXPECT_EQ(Code(*filer_), 35);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
