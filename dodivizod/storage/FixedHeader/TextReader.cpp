/*
 * Text is served from a fixed buffer: `pending_` is a view of the bytes not yet taken, and
 * `Refill` tops it up from the file behind them. Line and mark searches loop over `Lookahead` and
 * `Advance`, so a line may be longer than the buffer. A view from `Lookahead` is good only until
 * the next refill, which moves the bytes it points at. Integers can also be passed over by
 * counting where they begin, without converting them.
 */
#include "dodivizod/storage/FixedHeader/TextReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Vosk::Dodivizod::Storage {

// `Lookahead` calls this only with at most `longestLine` bytes pending, so there is room to read
// behind them. The kept bytes may overlap their new place, hence `memmove`. A buffer that is still
// not full afterwards is taken as the end of the file.
void TextReader::Refill() {
    const std::size_t kept = pending_.size();
    if (kept > 0) std::memmove(buffer_.get(), pending_.data(), kept);
    const std::size_t added =
        file_.ReadSome(endOffset_, std::as_writable_bytes(std::span(buffer_.get() + kept, capacity - kept)));
    pending_ = {buffer_.get(), kept + added};
    endOffset_ += added;
    exhausted_ = pending_.size() < capacity;
}

template <class Take>
bool TextReader::ConsumeLine(Take take) {
    // Each round hands `take` one piece of the line. A piece that fills the whole text has met no
    // line end yet, so the line goes on in the next lookahead.
    for (std::string_view text = Lookahead(); !text.empty(); text = Lookahead()) {
        const std::string_view piece(text.begin(), std::ranges::find_if(text, IsLineEnd));
        take(piece);
        Advance(piece.size());
        if (piece.size() < text.size()) {
            // A fresh lookahead is needed here: the CR may have been the last byte shown, and its
            // LF would otherwise count as an empty line of its own.
            Advance(Lookahead().starts_with("\r\n") ? 2 : 1);
            return true;
        }
    }
    return false;
}

std::optional<std::string> TextReader::ReadLine(std::size_t limit) {
    std::string line;
    const bool ended = ConsumeLine([&](std::string_view piece) {
        // The line never grows past `limit`, so the subtraction cannot wrap. With a limit of 5 and
        // "abc" held, a further piece of 3 characters fails, as only 2 are left.
        if (piece.size() > limit - line.size())
            throw Failure(StatusCode::InvalidContent,
                          "A header line is longer than " + std::to_string(limit) + " characters");
        line += piece;
    });
    return ended ? std::optional(std::move(line)) : std::nullopt;
}

std::string TextReader::RequireLine(std::size_t limit) {
    std::optional<std::string> line = ReadLine(limit);
    if (!line) throw Failure(StatusCode::ShortRead, "The file ends inside its header");
    return std::move(*line);
}

bool TextReader::SkipLine() {
    return ConsumeLine([](std::string_view /*piece*/) {});
}

std::optional<std::uint64_t> TextReader::FindMarkLine(char mark) {
    bool atLineStart = true;
    for (std::string_view text = Lookahead(); !text.empty(); text = Lookahead()) {
        // `Lookahead` shows one character only when the file ends behind it, which ends a last line as well.
        if (atLineStart && text[0] == mark && (text.size() == 1 || IsLineEnd(text[1]))) {
            const std::uint64_t offset = Position();
            // The result does not matter: false only means that the mark's line is the last one
            // and has no line end.
            SkipLine();
            return offset;
        }
        // Jumps to the next possible mark, or past the whole text if there is none. The character
        // before that place tells whether it starts a line, also across a refill. For "ab\n*" and
        // the mark '*', `next` is 3 and `text[2]` is the LF.
        const std::size_t next = std::min(text.find(mark, 1), text.size());
        atLineStart = IsLineEnd(text[next - 1]);
        Advance(next);
    }
    return std::nullopt;
}

std::string TextReader::ReadWord() {
    SkipWhitespace();
    // Skipping white space can leave only a few bytes pending; this refills them, so that the word
    // is not cut at the buffer's edge.
    Lookahead();
    return std::string(ConsumeWord(pending_, longestLine));
}

namespace {

/// Whether `next`, behind `previous`, begins an integer or a word. Without a branch, so that many characters can be
/// tested at once.
constexpr unsigned BeginsInteger(char previous, char next) {
    const auto before = static_cast<unsigned char>(previous), at = static_cast<unsigned char>(next);
    // Tab to CR are adjacent codes, so one unsigned comparison covers them: a smaller code wraps
    // round to a large value and fails. In "12-3" the '-' begins an integer, since a digit
    // precedes it; in "1e-3" it does not.
    const bool blankBefore = (before == ' ') | (static_cast<unsigned char>(before - '\t') <= '\r' - '\t');
    const bool blankAt = (at == ' ') | (static_cast<unsigned char>(at - '\t') <= '\r' - '\t');
    const bool digitBefore = static_cast<unsigned char>(before - '0') <= 9;
    return static_cast<unsigned>((blankBefore & !blankAt) | (digitBefore & ((at == '-') | (at == '+'))));
}

/// How many integers begin in `text`, which is not empty, with `previous` before it. The bytes are taken in lanes
/// that the compiler adds side by side; a lane counts at most one in each of 255 rounds, so it cannot overflow.
std::uint64_t CountBeginnings(char previous, std::string_view text) {
    constexpr std::size_t lanes = 32, rounds = 255;
    const char* const data = text.data();
    std::uint64_t count = BeginsInteger(previous, data[0]);
    std::size_t at = 1;
    while (text.size() - at >= lanes) {
        std::array<std::uint8_t, lanes> begun{};
        // For 100 characters, the first is counted alone, three steps take 96 and the loop at the
        // end takes the last 3.
        const std::size_t steps = std::min(rounds, (text.size() - at) / lanes);
        for (std::size_t step = 0; step < steps; ++step, at += lanes) {
            for (std::size_t lane = 0; lane < lanes; ++lane)
                begun[lane] =
                    static_cast<std::uint8_t>(begun[lane] + BeginsInteger(data[at + lane - 1], data[at + lane]));
        }
        for (const std::uint8_t lane : begun) count += lane;
    }
    for (; at < text.size(); ++at) count += BeginsInteger(data[at - 1], data[at]);
    return count;
}

}  // namespace

std::uint64_t TextReader::SkipIntegers(std::uint64_t count, std::uint64_t end) {
    std::uint64_t passed = 0;
    // The reader stands behind white space or a number, so its next character, unless a blank, begins one.
    char previous = ' ';
    for (std::string_view text = Lookahead(); !text.empty() && Position() < end; text = Lookahead()) {
        // Cuts off what lies at or behind `end`. The loop condition leaves at least one character,
        // which `CountBeginnings` needs.
        text = text.substr(0, std::min<std::uint64_t>(text.size(), end - Position()));
        const std::uint64_t begun = CountBeginnings(previous, text);
        // The integer after the last wanted one begins in this text, so the walk below must meet
        // it and needs no bounds check. With a count of 2 and "1 2 3" it stops at index 4. When
        // the counts are merely equal, the last integer may still run on into the next text, so
        // the loop continues.
        if (begun > count - passed) {
            std::size_t at = 0;
            for (char before = previous;; before = text[at++]) {
                if (BeginsInteger(before, text[at]) != 0 && passed++ == count) break;
            }
            Advance(at);
            return count;
        }
        passed += begun;
        previous = text.back();
        Advance(text.size());
    }
    return passed;
}

unsigned TextReader::TakeSignedZero() {
    std::int64_t number = 0;
    const bool found = SkipWhitespace();
    // Noted before a number is taken, so that the failure below names the word's start and not its
    // end.
    const std::uint64_t start = Position();
    if (!found || (!TakePlainNumber(number) && !TakeAnyNumber(number))) RefuseWord();
    // "-0" parses as 0 and passes; "-5" is a valid signed number, but is refused here.
    if (number != 0)
        throw Failure(StatusCode::ReadFailed, "The data has no valid number at offset " + std::to_string(start));
    return 0;
}

void TextReader::RefuseWord() {
    if (!SkipWhitespace())
        throw Failure(StatusCode::ShortRead, "The file ends before the last value that it should hold");
    throw Failure(StatusCode::ReadFailed, "The data has no valid number at offset " + std::to_string(Position()));
}

}  // namespace Vosk::Dodivizod::Storage
