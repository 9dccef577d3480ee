#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// Doubles whose nearest float is no finite number, or a zero although they are none. The sixth lies halfway between
/// the largest float and 2^128, the last halfway between zero and the smallest float.
constexpr double noFloat[] = {1e300, -1e300, NAN, INFINITY, -INFINITY, 0x1.ffffffp127, 1e-300, -1e-300, 0x1p-150};

/// Floats that no setter gives a float field, although a binary file may hold them.
constexpr float notFinite[] = {NAN, INFINITY, -INFINITY};

/// A float field of a header, and a name that reaches it.
struct FloatField {
    const char* format;
    /// Nothing for a new file.
    const char* sample;
    const char* name;
    /// A bag leaves a protected field alone.
    bool takenFromBag;
};

// clang-format off
constexpr FloatField floatFields[] = {
    {"Legacy",        "classic-1.bin", "attr.magnification",   true},
    {"Legacy",        "classic-1.bin", "attr.wavelength_in",   false},
    {"Legacy",        "classic-1.bin", "Numerical Aperture",   true},
    {"Legacy",        "swli-1.bin",    "attr.wavelength_mean", true},
    {"Legacy",        "swli-4.bin",    "WavelengthMean",       true},
    {"Legacy",        "swli-1.bin",    "attr.lateral_res",     false},
    {"AdePhaseShift", nullptr,         "xFrameScale",          true},
    {"AdePhaseShift", "ade-8-bit.bin", "wedge",                true},
    {"XYZ",           "xyz.txt",       "attr.magnification",   true},
    {"XYZ",           "xyz.txt",       "attr.lateral_res",     false},
    {"XYZ",           nullptr,         "Numerical Aperture",   true},
    {"Ascii",         "ascii-1.txt",   "attr.magnification",   true},
    {"Ascii",         "ascii-1.txt",   "attr.wavelength_in",   false},
    {"Ascii",         "ascii-1.txt",   "Refraction Index",     true},
};
// clang-format on

/// Double fields of the text headers, which have no way to write a NaN or an infinity.
// clang-format off
constexpr FloatField doubleFields[] = {
    {"SDF",   nullptr, "zResolution", true},
    {"SDF",   nullptr, "zScale",      false},
    {"CodeV", nullptr, "wavelength",  false},
    {"CodeV", nullptr, "scale",       false},
};
// clang-format on

class FloatFields : public FormatTest {
protected:
    /// Sets `value` by name and from a bag, and expects each refused with `refusal` where it reaches the field.
    template <class Value>
    static void ExpectRefused(DataAttributes& header, const std::string& name, Value value, bool takenFromBag,
                              const std::string& refusal) {
        SCOPED_TRACE(value);
        header.SetAttribute(name, value);
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, refusal));
        PropertyBag bag;
        bag.SetValue(name, value);
        header.SetAttribute("", bag);
        EXPECT_TRUE(takenFromBag ? Failed(header, StatusCode::WriteFailed, refusal) : Succeeded(header));
    }

    /// The sample's element, or a new measurement.
    static DataElement& ElementOf(DataFiler& filer, const char* sample) {
        if (sample == nullptr) return NewMeasurement(filer);
        if (std::string_view(sample).starts_with("swli")) return AcquisitionOf(filer);
        return MeasurementOf(filer);
    }
};

TEST_F(FloatFields, AFloatFieldRefusesAValueThatItCannotHold) {
    for (const auto& [format, sample, name, takenFromBag] : floatFields) {
        SCOPED_TRACE(format + " "s + (sample != nullptr ? sample : "new") + " " + name);
        const Path path = sample != nullptr ? CopyOfSample(sample) : Scratch();
        const std::string bytes = sample != nullptr ? ReadBytes(path) : "";
        const auto filer = Open(format, path, sample != nullptr ? DataFiler::ReadWrite : DataFiler::Create);
        DataElement& element = ElementOf(*filer, sample);
        DataAttributes& header = *element.GetAttributes();
        const double before = header.GetAttribute(name, -1.0);
        ASSERT_NE(before, -1.0);

        // By name, the message names the field that the name reaches.
        const std::string refusal =
            "does not fit the header field "s + (std::string_view(name).starts_with("attr.") ? name : "");
        const auto refused = [&](auto value) {
            ExpectRefused(header, name, value, takenFromBag, refusal);
            PropertyBag bag;
            bag.SetValue(name, value);
            element.SetDataContext(nullptr, nullptr, &bag);
            EXPECT_TRUE(takenFromBag ? Failed(element, StatusCode::WriteFailed, refusal) : Succeeded(element));
            EXPECT_EQ(header.GetAttribute(name, -1.0), before);
        };
        std::ranges::for_each(noFloat, refused);
        std::ranges::for_each(notFinite, refused);
        Close(*filer);

        if (sample != nullptr) {
            EXPECT_EQ(ReadBytes(path), bytes);
        } else {
            const auto reread = Open(format, path);
            EXPECT_EQ(MeasurementOf(*reread).GetAttributes()->GetAttribute(name, -1.0), before);
        }
    }
}

TEST_F(FloatFields, ADoubleFieldOfATextHeaderRefusesWhatNoTextGivesAndTheMeasurementIsStored) {
    for (const auto& [format, sample, name, takenFromBag] : doubleFields) {
        SCOPED_TRACE(format + " "s + name);
        const Path path = Scratch();
        const auto filer = Open(format, path, DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        DataAttributes& header = *element.GetAttributes();
        const double before = header.GetAttribute(name, -1.0);
        const std::string refusal = "does not fit the header field "s + name;
        for (const double value : notFinite) {
            ExpectRefused(header, name, value, takenFromBag, refusal);
            EXPECT_EQ(header.GetAttribute(name, -1.0), before);
        }
        const Format& stored = *std::ranges::find(formats, std::string_view(format), &Format::name);
        const DoubleMatrix2D surface = PlainSurface();
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Succeeded(element));
        Close(*filer);
        EXPECT_TRUE(WithinStep(stored, ReadSurface(format, path), surface));
    }
}

TEST_F(FloatFields, ALengthOrAShareThatNoFloatHoldsIsRefused) {
    const Path path = CopyOfSample("classic-1.bin");
    const std::string bytes = ReadBytes(path);
    const auto filer = Open("Legacy", path, DataFiler::ReadWrite);
    MeasurementElement& element = MeasurementOf(*filer);
    DataAttributes& header = *element.GetAttributes();
    for (const double value : noFloat) {
        SCOPED_TRACE(value);
        for (const char* name : {"Wavelength", "Resolution"}) {
            header.SetAttribute(name, UnitNumber(value, new LinearConverter(Unit::Meters)));
            EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field")) << name;
        }
        header.SetAttribute("Light Level", UnitNumber(value));
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "does not fit the header field attr.light_level_pct"));
        const UnitNumber resolution(value, new LinearConverter(Unit::Meters));
        element.SetDataContext(nullptr, &resolution, nullptr);
        EXPECT_TRUE(Failed(element, StatusCode::WriteFailed, "does not fit the header field attr.lateral_res"));
    }
    // The largest float is held, and what rounds to it.
    header.SetAttribute("attr.magnification", std::nextafter(0x1.ffffffp127, 0.0));
    EXPECT_TRUE(Succeeded(header));
    EXPECT_EQ(header.GetAttribute("attr.magnification", 0.0F), FLT_MAX);
    Close(*filer);
    EXPECT_EQ(ReadBytes(path), bytes.substr(0, 180) + "\x7f\x7f\xff\xff"s + bytes.substr(184));

    // A text that gives a number too large for the field is refused too.
    const Path swli = CopyOfSample("swli-1.bin");
    const auto acquisition = Open("Legacy", swli, DataFiler::ReadWrite);
    DataAttributes& swliHeader = *AcquisitionOf(*acquisition).GetAttributes();
    swliHeader.SetAttribute("Scan Length", "1e300"s);
    EXPECT_TRUE(Failed(swliHeader, StatusCode::WriteFailed, "does not fit the header field attr.scan_length"));
    Close(*acquisition);
    EXPECT_EQ(ReadBytes(swli), ReadBytes(SamplePath("swli-1.bin")));
}

TEST_F(FloatFields, AWriteWhoseConvertersGiveNoFloatStoresNothing) {
    const auto inf = std::numeric_limits<double>::infinity();
    for (const char* format : {"Legacy", "XYZ", "Ascii", "AdePhaseShift"}) {
        for (const auto& [lateral, huge] : {std::pair(true, true), {true, false}, {false, true}, {false, false}}) {
            // The phase-shift header keeps no lateral resolution, and its wavelength in micrometres.
            const bool inMicrometers = format == "AdePhaseShift"s;
            if (lateral && inMicrometers) continue;
            SCOPED_TRACE(format + " "s + (lateral ? "lateral" : "wavelength") + (huge ? " huge" : " tiny"));
            const double metres = huge ? (inMicrometers ? 1e36 : 1e300) : 1e-300;
            DoubleMatrix2D surface = PlainSurface();
            if (lateral) {
                surface.GetXUnitManager().SetConverter(new LateralConverter(metres, Unit::Meters));
                surface.GetYUnitManager().SetConverter(new LateralConverter(metres, Unit::Meters));
            } else {
                surface.GetZUnitManager().SetConverter(new HeightConverter(Unit::Meters, metres));
            }
            const Path path = Scratch();
            const auto filer = Open(format, path, DataFiler::Create);
            MeasurementElement& element = NewMeasurement(*filer);
            element.WriteMeasurement(&surface, noIntensity, nullptr);
            EXPECT_TRUE(Failed(element, StatusCode::WriteFailed, "does not fit the header field"));
            Close(*filer);

            // The header that the close leaves, if any, has the defaults.
            const auto reread = Open(format, path);
            if (reread->GetElement(DataElementCategory::Measurement) == nullptr) {
                EXPECT_EQ(file_size(path), 0U);
                continue;
            }
            MeasurementElement& written = MeasurementOf(*reread);
            DataContext context;
            written.GetDataContext(context, false, false);
            EXPECT_TRUE(Succeeded(written));
            EXPECT_LT(context.GetLateralResolution()->GetValue(), inf);
            for (const char* name : {"attr.lateral_res", "attr.wavelength_in", "wavelength"})
                EXPECT_TRUE(std::isfinite(written.GetAttributes()->GetAttribute(name, 0.0))) << name;
        }
    }
}

TEST_F(FloatFields, ABinaryFieldThatHoldsAFloatWhichNoSetterGivesReadsItAsItIs) {
    const auto littleEndian = [](float value) {
        std::string bytes(sizeof value, '\0');
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // The classic header is big-endian.
    const Path classic = CopyOfSample("classic-1.bin");
    Corrupt(classic, 180, "\x7f\xc0\x00\x00"s);
    {
        const auto filer = Open("Legacy", classic, DataFiler::ReadWrite);
        DataAttributes& header = *MeasurementOf(*filer).GetAttributes();
        EXPECT_TRUE(std::isnan(header.GetAttribute("attr.magnification", 0.0F)));
        EXPECT_TRUE(std::isnan(header.GetAttribute("attr.magnification", 0.0)));
        EXPECT_TRUE(Succeeded(header));
    }

    // A phase-shift header of a new file: its wedge, and its scale factor, which its block is read by.
    const Path ade = Scratch();
    {
        const auto filer = Open("AdePhaseShift", ade, DataFiler::Create);
        const DoubleMatrix2D surface = PlainSurface();
        NewMeasurement(*filer).WriteMeasurement(&surface, noIntensity, nullptr);
        Close(*filer);
    }
    constexpr std::size_t wedgeAt = 36;
    constexpr std::size_t factorAt = 95;
    {
        const auto filer = Open("AdePhaseShift", ade);
        DataAttributes& header = *MeasurementOf(*filer).GetAttributes();
        ASSERT_EQ(ReadBytes(ade).substr(wedgeAt, 4), littleEndian(header.GetAttribute("wedge", 0.0F)));
        ASSERT_EQ(ReadBytes(ade).substr(factorAt, 4), littleEndian(header.GetAttribute("dataScaleFactor", 0.0F)));
    }
    Corrupt(ade, wedgeAt, littleEndian(inf));
    Corrupt(ade, factorAt, littleEndian(nan));
    const std::string bytes = ReadBytes(ade);
    {
        const auto filer = Open("AdePhaseShift", ade, DataFiler::ReadWrite);
        DataAttributes& header = *MeasurementOf(*filer).GetAttributes();
        EXPECT_EQ(header.GetAttribute("wedge", 0.0F), inf);
        EXPECT_TRUE(std::isnan(header.GetAttribute("dataScaleFactor", 0.0F)));
        EXPECT_TRUE(Succeeded(header));

        // A field whose blocks are read by it takes back its own value, and refuses any other that no float holds.
        header.SetAttribute("dataScaleFactor", nan);
        EXPECT_TRUE(Succeeded(header));
        header.SetAttribute("dataScaleFactor", inf);
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "inf does not fit the header field dataScaleFactor"));
        header.SetAttribute("wedge", inf);
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, "inf does not fit the header field wedge"));
        Close(*filer);
    }
    EXPECT_EQ(ReadBytes(ade), bytes);
}

TEST_F(FloatFields, AFloatGetterOfADoubleThatNoFloatHoldsAnswersTheDefault) {
    // A double attribute of the container, and a double field of a header. Neither file is closed, so the SDF
    // header need not be rewritten.
    const auto container = Open("HDF5", CopyOfSample("container-measurement.h5"), DataFiler::ReadWrite);
    const auto sdf = Open("SDF", CopyOfSample("sdf.txt"), DataFiler::ReadWrite);
    DataAttributes* const holders[] = {container->GetDataAttributes(), MeasurementOf(*sdf).GetAttributes()};
    const char* const names[] = {"stored", "zResolution"};
    for (std::size_t at = 0; at < std::size(holders); ++at) {
        DataAttributes& attributes = *holders[at];
        const std::string name = names[at];
        for (const double value : noFloat) {
            // A header of text has no way to write these, so its setter refuses them.
            if (at == 1 && !std::isfinite(value)) continue;
            SCOPED_TRACE(name + " " + std::to_string(value));
            attributes.SetAttribute(name, value);
            ASSERT_TRUE(Succeeded(attributes));
            EXPECT_EQ(attributes.GetAttribute(name, 0.5F), 0.5F);
            EXPECT_TRUE(Failed(attributes, StatusCode::WrongDataType, ", which no float can hold"));
            const double read = attributes.GetAttribute(name, 0.0);
            EXPECT_TRUE(read == value || (std::isnan(read) && std::isnan(value)));
        }
        attributes.SetAttribute(name, 0.1);
        EXPECT_EQ(attributes.GetAttribute(name, 0.5F), 0.1F);
        EXPECT_TRUE(Succeeded(attributes));
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
