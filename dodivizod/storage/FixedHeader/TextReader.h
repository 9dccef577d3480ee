#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage {

/// Reads the lines, words and numbers of a text file through a buffer, from a given offset on. A line ends with
/// LF, CR or CR LF. No locale has a say, and no content can make it allocate more than the caller allows.
///
/// A read makes one for itself and is its only user, on one thread. It borrows the file, which must outlive it.
class TextReader {
public:
    /// The longest header line, and the longest word or number.
    static constexpr std::size_t longestLine = 2048;

    TextReader(const File& file, std::uint64_t offset) : file_(file), endOffset_(offset) {}

    /// The offset of the next character.
    std::uint64_t Position() const { return endOffset_ - pending_.size(); }

    /// The next characters, without taking them: more than `longestLine`, or all that are left.
    std::string_view Lookahead() {
        if (pending_.size() <= longestLine && !exhausted_) Refill();
        return pending_;
    }
    /// Takes characters that `Lookahead` has shown.
    void Advance(std::size_t count) { pending_.remove_prefix(count); }

    /// The next line without its end; nothing when the file ends before the line does. A line of more than `limit`
    /// characters fails with `InvalidContent`.
    std::optional<std::string> ReadLine(std::size_t limit = longestLine);
    /// Likewise, but fails with `ShortRead` when the file ends first.
    std::string RequireLine(std::size_t limit = longestLine);
    /// Passes over a line of any length; false when the file ends before it does.
    bool SkipLine();
    /// From the start of a line, passes the next line that is only `mark` and answers its offset; nothing when the file
    /// has none. The file's last line may end without a line end.
    std::optional<std::uint64_t> FindMarkLine(char mark);

    /// False when only white space is left.
    bool SkipWhitespace() {
        while (true) {
            std::string_view text = Lookahead();
            if (text.empty()) return false;
            while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
            pending_ = text;
            if (!text.empty()) return true;
        }
    }
    /// The next word, or its first `longestLine` characters; empty at the end of the file.
    std::string ReadWord();
    /// Passes over up to `count` integers that begin before offset `end`, without converting them, and answers how
    /// many it passed over; it stands at the next one or at `end`. They are split where `ReadNumber` of an integer
    /// splits them, at white space and at a sign behind a digit, so that text which `ReadNumber` would take gives its
    /// count of numbers. A word that is no number counts as one or more.
    std::uint64_t SkipIntegers(std::uint64_t count, std::uint64_t end);

    /// Takes the next word when it is a finite number that fits `T`; otherwise only the white space before it. Like
    /// `scanf`, it lets the sign of one integer end the one before.
    template <class T>
    std::optional<T> TryReadNumber() {
        T number{};
        return TakePlainNumber(number) || TakeAnyNumber(number) ? std::optional(number) : std::nullopt;
    }
    /// Fails with `ShortRead` at the end of the file and with `ReadFailed` for any other word.
    template <class T>
    T ReadNumber() {
        T number{};
        if (!TakePlainNumber(number) && !TakeAnyNumber(number)) RefuseWord();
        return number;
    }

    /// Like `ReadNumber` of an unsigned `T`, but it also takes "-0", a zero with a sign, as the zero that it is. Any
    /// other negative number stays refused.
    template <class T>
    T ReadUnsigned() {
        static_assert(std::is_unsigned_v<T>);
        T number{};
        if (!TakePlainNumber(number) && !TakeAnyNumber(number)) return static_cast<T>(TakeSignedZero());
        return number;
    }

private:
    static constexpr std::size_t capacity = std::size_t{64} << 10;

    /// The short way for nearly every number: it lies in the buffer with white space behind it, and has no "+".
    template <class T>
    [[gnu::always_inline]] bool TakePlainNumber(T& number) {
        const char* first = pending_.data();
        const char* const last = first + pending_.size();
        while (first != last && IsSpace(*first)) ++first;
        const auto [end, error] = ParseFiniteNumber(first, last, number);
        if (error != std::errc() || end == last || !IsSpace(*end)) return false;
        pending_ = {end, last};
        return true;
    }

    template <class T>
    [[gnu::noinline]] bool TakeAnyNumber(T& number) {
        if (!SkipWhitespace()) return false;
        std::string_view rest = Lookahead();
        const std::optional<T> parsed = ConsumeNumber<T>(rest);
        const bool ended = rest.empty() ? exhausted_
                                        : IsSpace(rest.front()) ||
                                              (std::is_integral_v<T> && (rest.front() == '-' || rest.front() == '+'));
        if (!parsed || !ended) return false;
        pending_ = rest;
        number = *parsed;
        return true;
    }

    void Refill();
    template <class Take>
    bool ConsumeLine(Take take);
    [[noreturn]] void RefuseWord();
    /// Answers 0 for "-0", and fails as `ReadNumber` does for any other word.
    [[gnu::noinline]] unsigned TakeSignedZero();

    const File& file_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
    std::string_view pending_;
    /// The offset of the byte behind the pending ones.
    std::uint64_t endOffset_;
    bool exhausted_ = false;
};

}  // namespace Vosk::Dodivizod::Storage
