#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "dodivizod/storage/Core/ByteOrder.h"
#include "dodivizod/storage/FixedHeader/ValueRules.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"
#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage {

/// Fails with `WriteFailed` when a file would grow to `end` bytes and its offsets could not reach that far.
void RequireWithinLimit(std::uint64_t end);

/// Writes binary values or text through a buffer, from a given offset on. Any operation may fail with
/// `WriteFailed`; only after `Flush` is everything in the file. No locale has a say in the text.
///
/// A write makes one for itself and is its only user, on one thread. It borrows the file, which must outlive it.
class OutputStream {
public:
    OutputStream(File& file, std::uint64_t offset) : file_(file), flushed_(offset) {}

    /// The offset of the next byte.
    std::uint64_t Position() const { return flushed_ + used_; }
    void Flush();

    /// Stores `rule(value)` for each value as a `Stored` in the byte order `Order`. A rule with a check sees each run
    /// of values before it is converted (`RequireValuesStorable`); after a refusal, what the stream holds is not the
    /// file's to keep.
    template <class Stored, std::endian Order, class T, class Rule>
    void WriteValues(std::span<const T> values, Rule rule) {
        if constexpr (keepsBytes<T, Stored, Order, Rule>) {
            if (values.size_bytes() >= capacity) {
                Flush();
                while (!values.empty()) {
                    const std::span<const T> run = values.first(std::min(values.size(), directRun / sizeof(T)));
                    RequireValuesStorable(rule, run);
                    WriteToFile(std::as_bytes(run));
                    values = values.subspan(run.size());
                }
                return;
            }
        }
        while (!values.empty()) {
            auto* const bytes = reinterpret_cast<std::byte*>(Reserve(sizeof(Stored)));
            const std::size_t count = std::min(values.size(), (capacity - used_) / sizeof(Stored));
            const T* const source = values.data();
            RequireValuesStorable(rule, values.first(count));
            for (std::size_t i = 0; i < count; ++i)
                Store<Stored, Order>(bytes + i * sizeof(Stored), static_cast<Stored>(rule(source[i])));
            used_ += count * sizeof(Stored);
            values = values.subspan(count);
        }
    }

    /// For a short text, such as a separator.
    void Write(std::string_view text) { Commit(std::ranges::copy(text, Reserve(text.size())).out); }
    /// As `%*d`: right-aligned in `width` characters.
    void WriteInteger(std::int64_t value, int width);
    void WriteInteger(std::int64_t value) { WriteNumber(value); }
    /// As `%.Ng` and `%.Nf`.
    void WriteGeneral(double value, int precision) { WriteNumber(value, std::chars_format::general, precision); }
    void WriteFixed(double value, int decimals) { WriteNumber(value, std::chars_format::fixed, decimals); }

private:
    static constexpr std::size_t capacity = std::size_t{256} << 10;
    /// The most that goes from the host's memory to the file in one call: small enough that a run which a rule has
    /// just checked is still in the processor's cache when the system copies it, large enough that the calls cost
    /// little beside the copy. Runs of 256 KiB made a write of 16-bit frames some 15% slower than runs of 4 MiB.
    static constexpr std::size_t directRun = std::size_t{4} << 20;

    template <class... Arguments>
    void WriteNumber(Arguments... arguments) {
        char* const first = Reserve(longestNumber);
        Commit(std::to_chars(first, first + longestNumber, arguments...).ptr);
    }

    void WriteToFile(std::span<const std::byte> bytes);
    char* Reserve(std::size_t size) {
        if (size > capacity - used_) Flush();
        return buffer_.get() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    File& file_;
    std::uint64_t flushed_;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
};

/// Calls `write` with a matrix, unless it is empty.
template <class T, class Write>
void ForEachWindow(const DataWindow2D<T>& window, Write&& write) {
    if (!window.IsEmpty()) write(window);
}

/// Likewise with each frame, over the buffer's own window; `write` must take both pixel widths.
template <class Write>
void ForEachWindow(const FrameBuffer& frames, Write&& write) {
    for (int index = 0; index < frames.GetNumberOfFrames(); ++index) {
        if (frames.GetBytesPerPixel() == 1) {
            ForEachWindow(frames.GetFrame<std::uint8_t>(index, frames), write);
        } else {
            ForEachWindow(frames.GetFrame<std::uint16_t>(index, frames), write);
        }
    }
}

/// Calls `write` with each row of a matrix or of a buffer's frames, as a span.
template <class Data, class Write>
void ForEachRow(const Data& data, Write&& write) {
    ForEachWindow(data, [&](const auto& window) {
        for (int row = 0; row < window.Height(); ++row) write(window.Row(row));
    });
}

/// Writes a matrix or a frame buffer as one binary block.
template <class Stored, std::endian Order, class Data, class Rule = Unchanged>
void WriteBinaryBlock(OutputStream& out, const Data& data, Rule rule = {}) {
    const auto write = [&](auto values) { out.WriteValues<Stored, Order>(values, rule); };
    ForEachWindow(data, [&](const auto& window) {
        window.IsContiguous() ? write(std::span(window[0], window.CellCount())) : ForEachRow(window, write);
    });
}

}  // namespace Vosk::Dodivizod::Storage
