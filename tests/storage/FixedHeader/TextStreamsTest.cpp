/*
 * Checks the text layer of the fixed-header formats against the C library. Texts go through a
 * scratch file into a TextReader, and sscanf, strtod and strtoll say what its numbers should be;
 * OutputStream is compared with snprintf, and its output is then read back. Many tests shift their
 * text byte by byte over the place where the reader's buffer ends, since a line, word or number
 * that is split there must read the same as a whole one.
 */
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <random>
#include <tuple>
#include <utility>

#include "dodivizod/storage/FixedHeader/OutputStream.h"
#include "dodivizod/storage/FixedHeader/TextReader.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"
#include "tests/support/StorageTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace Storage;

/// Where the reader's first buffer ends.
constexpr std::size_t boundary = 65536;

// Gives each test readers over a text of its choice. The scratch file and the open File are
// reused, so only one reader can be in use at a time.
class TextStreams : public ScratchTest {
protected:
    /// Valid until the next call.
    TextReader ReaderOf(const std::string& text) {
        WriteBytes(Scratch(), text);
        return {file_.emplace(Scratch().string(), File::Mode::Read), 0};
    }

private:
    // Kept in the fixture so that the file stays open after ReaderOf has returned its reader. Each
    // call replaces it.
    std::optional<File> file_;
};

template <class Work>
int CodeOf(Work work) {
    return Attempt(work).GetCode();
}

template <class... Arguments>
std::string Print(const char* format, Arguments... arguments) {
    // snprintf returns the full length even when it cuts the text, so whatever is printed here
    // must stay below 512 bytes. The longest number, -1.7e308 with 15 digits after the point,
    // takes 326.
    char text[512];
    return {text, static_cast<std::size_t>(std::snprintf(text, sizeof text, format, arguments...))};
}

TEST_F(TextStreams, LinesWordsAndNumbersAreTheSameAcrossTheEndOfTheBuffer) {
    // Mixes the three line ends, CR LF, a lone CR and a lone LF, so that a CR LF split between two
    // buffers would show up as an extra empty line.
    const std::string text = "\r\none\rtwo\n\n\r\n -12345 6.5e-3\tword\r\n#x\r\n#\r\nunended";
    for (const std::size_t edge : {boundary - TextReader::longestLine, boundary}) {
        // At the smallest length the text ends at the edge and at the largest it begins there, so
        // each of its characters comes to lie on either side once.
        for (std::size_t length = edge - text.size(); length <= edge; ++length) {
            SCOPED_TRACE(length);
            TextReader reader = ReaderOf(std::string(length, 'x') + text);
            EXPECT_TRUE(reader.SkipLine());
            for (const char* line : {"one", "two", "", ""}) EXPECT_EQ(reader.ReadLine(), line);
            EXPECT_EQ(reader.ReadNumber<int>(), -12345);
            EXPECT_EQ(reader.ReadNumber<double>(), 6.5e-3);
            EXPECT_EQ(reader.ReadWord(), "word");
            // The line "#x" starts with the mark but holds more, so the search must go past it to
            // the line that is the mark alone.
            EXPECT_EQ(reader.FindMarkLine('#'), length + text.rfind('#'));
            EXPECT_EQ(reader.Position(), length + text.find("unended"));
            // The last line has no line end and is not handed out as a line.
            EXPECT_EQ(reader.ReadLine(), std::nullopt);
        }
    }
    // The seven digits lie wholly before the boundary at first, are then split at each place
    // between two digits, and at last start right on it.
    for (std::size_t blanks = boundary - 8; blanks <= boundary; ++blanks) {
        TextReader reader = ReaderOf(std::string(blanks, ' ') + "1234567");
        EXPECT_EQ(reader.ReadNumber<int>(), 1234567);
        EXPECT_EQ(CodeOf([&] { reader.ReadNumber<int>(); }), StatusCode::ShortRead);
    }
}

TEST_F(TextStreams, OverLongLinesAndWordsAreRefusedOrCut) {
    // The limit counts the characters without the line end: five pass, six are refused.
    EXPECT_EQ(ReaderOf("12345\n").ReadLine(5), "12345");
    EXPECT_EQ(CodeOf([&] { ReaderOf("123456\n").ReadLine(5); }), StatusCode::InvalidContent);

    // No part of it may pass for a number.
    const std::string zeros(3 * boundary, '0');
    // The number is 1, but its digits fill three buffers. Stopping after the first part would give
    // a believable 0, so the read has to fail.
    EXPECT_EQ(CodeOf([&] { ReaderOf(zeros + "1 ").ReadNumber<int>(); }), StatusCode::ReadFailed);
    EXPECT_EQ(CodeOf([&] { ReaderOf(zeros + "1 ").ReadNumber<double>(); }), StatusCode::ReadFailed);
    // A word, unlike a number, is cut at the longest line and not refused.
    EXPECT_EQ(ReaderOf(zeros).ReadWord().size(), TextReader::longestLine);
}

TEST_F(TextStreams, NumbersReadAsScanfReadsThem) {
    // Alone, and with enough behind it that the reader need not mind the end of the file.
    for (const std::string& tail : {std::string(), std::string(5000, ' ')}) {
        for (const std::string word : {"0", "-0", "+7", "\t\v\f 007", "-1234567", "12345678", "-123456789", "        1",
                                       "9223372036854775807", "-9223372036854775808", "5-6", "5+6"}) {
            std::int64_t expected = 0;
            ASSERT_EQ(std::sscanf(word.c_str(), "%" SCNd64, &expected), 1);
            // In "5-6" and "5+6" the sign ends the first number, so both give 5.
            EXPECT_EQ(ReaderOf(word + tail).TryReadNumber<std::int64_t>(), expected) << word;
        }
        for (const std::string word : {"-0", "+.5", "5.", "1E+3", "-0.000000003500000", "0.1234567890123456789012",
                                       "9007199254740993", "1.7976931348623157e308", "5e-324", "-0x1.8p1"}) {
            double expected = 0;
            ASSERT_EQ(std::sscanf(word.c_str(), "%lf", &expected), 1);
            // Compared as hexadecimal text, which shows every bit of the value and tells -0 from
            // 0, where == would not.
            EXPECT_EQ(Print("%a", ReaderOf(word + tail).ReadNumber<double>()), Print("%a", expected)) << word;
        }
        // Too small for the type: the nearest value, a zero of the number's sign or a subnormal.
        for (const std::string word : {"1e-400", "-2.5e-330", "2.4703282292062327e-324", "2.4703282292062328e-324",
                                       "4e-320", "-0.00001e-99999999999999999999", "0x1p-1075", "-0x1p-1075",
                                       "0x0.00008p-1060", "0x1.0000001p-1075", "1e-40"}) {
            // Starts at 1 because 0 is among the right answers. The smallest subnormal is about
            // 4.94e-324: the word ending in 327 lies just below half of it and gives 0, the one
            // ending in 328 just above and gives the subnormal. 0x1p-1075 is exactly half and goes
            // to the even neighbour, 0.
            double expected = 1;
            ASSERT_EQ(std::sscanf(word.c_str(), "%lf", &expected), 1);
            EXPECT_EQ(Print("%a", ReaderOf(word + tail).ReadNumber<double>()), Print("%a", expected)) << word;
            float single = 1;
            ASSERT_EQ(std::sscanf(word.c_str(), "%f", &single), 1);
            EXPECT_EQ(Print("%a", double{*ReaderOf(word + tail).TryReadNumber<float>()}), Print("%a", double{single}))
                << word;
        }
        // A double could hold this value, but a float cannot, so only the sign is left.
        EXPECT_EQ(Print("%a", double{*ReaderOf("-1e-50" + tail).TryReadNumber<float>()}), "-0x0p+0");

        for (const char* word : {"x", "-", "+-1", "--1", "- 1", "1.5", "12a", "1:", "1/", "1\xB1", "32768", "-32769"}) {
            // A number must end at a blank, a sign or the end of the text, so "1.5" and "12a" are
            // refused whole, although scanf would take the 1 and the 12. A refusal leaves the
            // position where it was, and the caller can read the same text in another way.
            TextReader reader = ReaderOf(word + tail);
            EXPECT_EQ(reader.TryReadNumber<std::int16_t>(), std::nullopt) << word;
            EXPECT_EQ(reader.Position(), 0U) << word;
        }
        // Refused, not wrapped round to 65535.
        EXPECT_EQ(ReaderOf("-1" + tail).TryReadNumber<std::uint16_t>(), std::nullopt);
        for (const char* word : {".", "-", "1,5", "1.5.2", "1e", "1e999", "0x", "0x-1", "0xinf", "1.5*"})
            EXPECT_EQ(ReaderOf(word + tail).TryReadNumber<double>(), std::nullopt) << word;
        // Unlike scanf, it takes no text that gives no finite number.
        for (const char* word : {"inf", "-INF", "+Infinity", "nan", "-nan", "NaN(1)", "-1e400", "0x1p1024",
                                 "1e99999999999999999999", "0.0001e+313", "-0x0.001p+1036"}) {
            // The digits count as well as the exponent: 0.0001e+313 is 1e309, and -0x0.001p+1036
            // is -2^1024, both beyond the largest double.
            EXPECT_EQ(ReaderOf(word + tail).TryReadNumber<double>(), std::nullopt) << word;
            EXPECT_EQ(CodeOf([&] { ReaderOf(word + tail).ReadNumber<double>(); }), StatusCode::ReadFailed) << word;
            EXPECT_EQ(ReaderOf(word + tail).TryReadNumber<float>(), std::nullopt) << word;
        }
        // Finite as a double, but above the largest float of about 3.4e38.
        EXPECT_EQ(ReaderOf("1e39" + tail).TryReadNumber<float>(), std::nullopt);
    }
}

TEST_F(TextStreams, AnUnsignedNumberMayBeAZeroWithASign) {
    for (const auto& [text, first, second] : std::to_array<std::tuple<const char*, int, int>>({
             {"-0 7", 0, 7},
             {"-00\t65535", 0, 65535},
             {"5-0", 5, 0},
             {"+7 -0", 7, 0},
         })) {
        // Both numbers come from one reader, so the first must stop exactly where the second
        // begins, as in "5-0", which is 5 and then -0.
        TextReader reader = ReaderOf(text);
        EXPECT_EQ(reader.ReadUnsigned<std::uint16_t>(), first) << text;
        EXPECT_EQ(reader.ReadUnsigned<std::uint16_t>(), second) << text;
    }
    for (const auto& [text, code] : std::to_array<std::pair<const char*, int>>({
             {"-1 ", StatusCode::ReadFailed},
             {"65536 ", StatusCode::ReadFailed},
             {"-0.0 ", StatusCode::ReadFailed},
             {"-", StatusCode::ReadFailed},
             {" \r\n", StatusCode::ShortRead},
         })) {
        // A lone sign is a failed read, while a text of nothing but blanks is one that ended too
        // early.
        EXPECT_EQ(CodeOf([&] { ReaderOf(text).ReadUnsigned<std::uint16_t>(); }), code) << text;
    }
}

TEST_F(TextStreams, IntegersArePassedOverWhereTheirReadWouldEndThem) {
    const std::string numbers = "12 -3 +4\r\n5-6+7 -0\t 89 \r\n";
    // As a read splits them: from the offset of each to that of the next.
    std::vector<std::uint64_t> starts;
    {
        // The "#" behind the numbers ends the loop: it is all that is left once the last number
        // and its blanks are passed.
        TextReader reader = ReaderOf(numbers + "#");
        for (reader.SkipWhitespace(); reader.Lookahead() != "#"; reader.SkipWhitespace()) {
            starts.push_back(reader.Position());
            reader.ReadNumber<std::int64_t>();
        }
    }
    // 12, -3, +4, 5, -6, +7, -0 and 89: a sign starts a new integer even without a blank before
    // it.
    ASSERT_EQ(starts.size(), 8U);

    // The two buffers meet between any two of its characters, a digit and a digit or a digit and a sign among them.
    for (std::size_t length = boundary - numbers.size(); length <= boundary; ++length) {
        // The numbers begin at offset length, behind the blanks and one line end.
        SCOPED_TRACE(length);
        const std::string text = std::string(length - 1, ' ') + "\n" + numbers + "#\r\nword 7";
        const std::uint64_t end = length + numbers.size();
        for (std::uint64_t count = 0; count < starts.size(); ++count) {
            TextReader reader = ReaderOf(text);
            EXPECT_EQ(reader.SkipIntegers(count, end), count);
            // The blanks behind the last skipped integer are passed too, so the reader stands on
            // the first character of the next.
            EXPECT_EQ(reader.Position(), length + starts[count]);
        }
        TextReader reader = ReaderOf(text);
        // One more is asked for than there are: the count tells how many were found, and the
        // reader stops at the end.
        EXPECT_EQ(reader.SkipIntegers(starts.size() + 1, end), starts.size());
        EXPECT_EQ(reader.Position(), end);
        // Behind the end, any word counts.
        EXPECT_EQ(ReaderOf(text).SkipIntegers(20, text.size()), starts.size() + 3);
    }
}

TEST_F(TextStreams, NumbersAreWrittenAsPrintfWritesThemAndReadBack) {
    std::vector<double> reals = {0.0,    -0.0,  0.5,     2.5,    999999.5, 1e-5,
                                 -4e-16, 5e-16, 0x1p-16, 5e-324, -1.7e308, 1.7e308};
    std::vector<std::int64_t> integers = {0, -1, 9999999, -9999999, 10000000, 99999999, INT64_MAX, INT64_MIN};
    // Fills up with zeros to the number of reals, because the loops below take both by the same
    // index.
    integers.resize(reals.size());
    // Enough to fill both buffers several times.
    std::mt19937_64 random;
    // The generator keeps its default seed, so every run has the same numbers. The random shift
    // gives integers of every length, and ldexp turns them into reals with up to 89 binary places.
    for (int i = 0; i < 20000; ++i) {
        integers.push_back(static_cast<std::int64_t>(random()) >> random() % 64);
        reals.push_back(std::ldexp(static_cast<double>(integers.back()), -static_cast<int>(random() % 90)));
    }

    std::string expected;
    File file(Scratch("written").string(), File::Mode::Create);
    OutputStream out(file, 0);
    for (std::size_t i = 0; i < reals.size(); ++i) {
        // Widths run from 0 to 11; a number longer than its width is written whole.
        const int width = static_cast<int>(i % 12);
        const int digits = static_cast<int>(i % 2 == 0 ? 15 : i % 17);
        out.WriteInteger(integers[i], width);
        out.Write(" ");
        out.WriteFixed(reals[i], digits);
        out.Write(" ");
        out.WriteGeneral(reals[i], digits);
        out.Write("\r\n");
        expected += Print("%*" PRId64 " %.*f %.*g\r\n", width, integers[i], digits, reals[i], digits, reals[i]);
    }
    // The last part may still be in the stream's buffer, and the file is read next.
    out.Flush();
    const std::string written = ReadBytes(Scratch("written"));
    // The first offset at which the two differ, so that a failure shows 80 characters from there
    // and not the whole text. If one is merely longer, its rest is compared with an empty string.
    const auto same = static_cast<std::size_t>(std::ranges::mismatch(written, expected).in1 - written.begin());
    ASSERT_EQ(written.substr(same, 80), expected.substr(same, 80)) << "at offset " << same;

    TextReader reader = ReaderOf(written);
    // strtoll and strtod move this pointer on through the expected text, in step with the reader:
    // an integer, then the same real in its fixed and its general form.
    char* position = expected.data();
    for (std::size_t i = 0; i < reals.size(); ++i) {
        ASSERT_EQ(reader.ReadNumber<std::int64_t>(), std::strtoll(position, &position, 10));
        ASSERT_EQ(reader.ReadNumber<double>(), std::strtod(position, &position));
        ASSERT_EQ(reader.ReadNumber<double>(), std::strtod(position, &position));
    }
    // Only the last line end is left, so passing over it reaches the end of the file.
    EXPECT_FALSE(reader.SkipWhitespace());
    // What a reader refuses reads back as no number, not as 0.
    for (const char* text : {"inf", "-INFINITY", "nan", "1e999"}) EXPECT_TRUE(std::isnan(AsReadBack(text))) << text;
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
