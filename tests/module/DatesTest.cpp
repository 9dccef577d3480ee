#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// 7 November 2021 in New York, when the clocks go back from 2:00 daylight time to 1:00 standard time.
constexpr std::int64_t oneDaylight = 1636261200;
constexpr std::int64_t oneStandard = oneDaylight + 3600;

/// A date that a format holds as local wall-clock text.
struct DateField {
    const char* format;
    const char* name;
    /// The field that holds the text.
    const char* text;
    bool acquisition;
};

// clang-format off
constexpr DateField textDates[] = {
    {"Legacy", "Software Info Date", "swinfo.date", false},
    {"Legacy", "Software Info Date", "sw_date",     true},
    {"XYZ",    "Software Info Date", "swinfo.date", false},
    {"Ascii",  "Software Info Date", "swinfo.date", false},
};
// clang-format on

class Dates : public FormatTest {
protected:
    static DataAttributes& NewHeader(DataFiler& filer, bool acquisition) {
        return *(acquisition ? static_cast<DataElement&>(NewAcquisition(filer)) : NewMeasurement(filer))
                    .GetAttributes();
    }

    struct Outcome {
        Status setter;
        Status write;
    };

    /// The statuses of the setter and of a whole SDF file's write with `stamp` as `name`, set by name or, with
    /// `fromBag`, in a property bag.
    Outcome WriteSdf(const char* name, const PropertyValue& stamp, bool fromBag = false) {
        const auto filer = Open("SDF", Scratch(), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        DataAttributes& header = *element.GetAttributes();
        if (fromBag) {
            PropertyBag bag;
            bag.SetValue(name, stamp);
            header.SetAttribute("", bag);
        } else {
            std::visit([&](const auto& value) { header.SetAttribute(name, value); }, stamp);
        }
        Outcome outcome{header.GetStatus(), {}};
        const DoubleMatrix2D surface = MakeSurface({0, 0, 2, 1}, [](int /*row*/, int column) { return column * 1e-9; });
        element.WriteMeasurement(&surface, noIntensity, nullptr);
        outcome.write = element.GetStatus();
        filer->Close();
        return outcome;
    }

    const TimeStampRecord unset{-1};
};

TEST_F(Dates, AStampThatItsTextWouldGiveBackAsAnotherTimeIsRefusedOnEveryRoute) {
    const TimeZone zone("America/New_York");
    for (const auto& [format, name, text, acquisition] : textDates) {
        SCOPED_TRACE(format + " "s + text);
        const auto filer = Open(format, Scratch(), DataFiler::Create);
        DataAttributes& header = NewHeader(*filer, acquisition);
        header.SetAttribute(name, TimeStampRecord{oneDaylight});
        EXPECT_TRUE(Succeeded(header));
        EXPECT_EQ(header.GetAttribute(name, unset).time, oneDaylight);
        const std::string shown = header.GetAttribute(text, ""s);
        EXPECT_EQ(shown, "Sun Nov  7 01:00:00 2021");

        header.SetAttribute(name, TimeStampRecord{oneStandard});
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, text));
        PropertyBag bag;
        bag.SetValue(name, TimeStampRecord{oneStandard});
        header.SetAttribute("", bag);
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, text));
        EXPECT_EQ(header.GetAttribute(text, ""s), shown);

        // The hours next to the repeated one have one time each.
        for (const std::int64_t time : {oneDaylight - 1, oneStandard + 3600}) {
            header.SetAttribute(name, TimeStampRecord{time});
            EXPECT_EQ(header.GetAttribute(name, unset).time, time);
        }
        // A number is taken as the seconds of a stamp, as SDF's dates take it, by the same rule.
        header.SetAttribute(name, std::int64_t{oneDaylight + 60});
        EXPECT_TRUE(Succeeded(header));
        EXPECT_EQ(header.GetAttribute(name, unset).time, oneDaylight + 60);
        header.SetAttribute(name, std::int64_t{oneStandard});
        EXPECT_TRUE(Failed(header, StatusCode::WriteFailed, text));
        header.SetAttribute(name, std::string("garbage"));
        EXPECT_TRUE(Succeeded(header));
        EXPECT_EQ(header.GetAttribute(name, unset).time, oneDaylight + 60);
    }

    // SDF's text holds the minute. Its setter refuses a time of the second pass, and the measurement is written.
    for (const char* name : {"createDate", "modDate", "Time Stamp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WriteSdf(name, TimeStampRecord{oneDaylight + 59}).write.GetCode(), 0);
        {
            // Closed before the next write, which creates the file anew.
            const auto reread = Open("SDF", Scratch());
            EXPECT_EQ(MeasurementOf(*reread).GetAttributes()->GetAttribute(name, unset).time, oneDaylight);
        }
        EXPECT_THAT(ReadBytes(Scratch()), testing::HasSubstr("= 110720210100\r\n"));
        for (const bool fromBag : {false, true}) {
            for (const PropertyValue& later :
                 {PropertyValue(TimeStampRecord{oneStandard}), PropertyValue(oneStandard)}) {
                const auto [setter, write] = WriteSdf(name, later, fromBag);
                EXPECT_EQ(setter.GetCode(), StatusCode::WriteFailed) << fromBag;
                EXPECT_THAT(setter.GetMessage(), testing::HasSubstr("does not fit the header field"));
                EXPECT_EQ(write.GetCode(), 0) << write.GetPrintString();
                const auto reread = Open("SDF", Scratch());
                EXPECT_EQ(ReadSurface("SDF", Scratch()).Width(), 2);
                EXPECT_NE(MeasurementOf(*reread).GetAttributes()->GetAttribute(name, unset).time, oneStandard);
            }
        }
    }
}

TEST_F(Dates, AReadTakesARepeatedTimeForItsFirstPassAndASkippedOneForNoDate) {
    const TimeZone zone("America/New_York");
    // 14 March 2021, when the clocks go forward from 2:00 to 3:00.
    constexpr std::int64_t threeDaylight = 1615705200;
    const struct {
        const char *classic, *sdf;
        std::optional<std::int64_t> time;
    } cases[] = {
        {"Sun Nov  7 01:00:00 2021", "110720210100", oneDaylight},
        {"Sun Nov  7 01:59:00 2021", "110720210159", oneDaylight + 59 * 60},
        {"Sun Nov  7 02:00:00 2021", "110720210200", oneStandard + 3600},
        {"Sun Mar 14 01:59:00 2021", "031420210159", threeDaylight - 60},
        {"Sun Mar 14 02:00:00 2021", "031420210200", std::nullopt},
        {"Sun Mar 14 02:59:00 2021", "031420210259", std::nullopt},
        {"Sun Mar 14 03:00:00 2021", "031420210300", threeDaylight},
    };
    for (const auto& [classic, sdf, time] : cases) {
        SCOPED_TRACE(classic);
        for (const auto& [format, name, text, acquisition] : textDates) {
            SCOPED_TRACE(format + " "s + text);
            const auto filer = Open(format, Scratch(), DataFiler::Create);
            DataAttributes& header = NewHeader(*filer, acquisition);
            header.SetAttribute(text, classic);
            EXPECT_EQ(header.GetAttribute(name, unset).time, time.value_or(unset.time));
        }
        const Path path = CopyOfSample("sdf.txt");
        ReplaceText(path, "071420091405", sdf);
        const auto filer = Open("SDF", path);
        EXPECT_EQ(MeasurementOf(*filer).GetAttributes()->GetAttribute("createDate", unset).time,
                  time.value_or(unset.time));
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
