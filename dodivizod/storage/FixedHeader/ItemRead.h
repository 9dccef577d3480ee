#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "dodivizod/storage/Core/ByteOrder.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/FixedHeader/DataInfo.h"
#include "dodivizod/storage/FixedHeader/TextReader.h"
#include "dodivizod/storage/FixedHeader/ValueRules.h"

namespace Vosk::Dodivizod::Storage {

/// The values of a binary block, in order.
template <class Stored, std::endian Order>
class BinaryValues {
public:
    BinaryValues(const File& file, std::uint64_t offset) : file_(file), offset_(offset) {}

    void SkipValues(std::uint64_t count) { offset_ += count * sizeof(Stored); }

    template <class T, class Rule>
    void ReadValues(std::span<T> values, Rule rule) {
        if constexpr (keepsBytes<T, Stored, Order, Rule>) {
            file_.Read(offset_, std::as_writable_bytes(values));
            if constexpr (std::is_floating_point_v<T>) finite_ = finite_ && Storage::AllFinite(values);
            SkipValues(values.size());
        } else {
            while (!values.empty()) {
                const std::size_t count = std::min(values.size(), capacity / sizeof(Stored));
                const std::byte* const bytes = buffer_.get();
                T* const target = values.data();
                file_.Read(offset_, {buffer_.get(), count * sizeof(Stored)});
                for (std::size_t i = 0; i < count; ++i)
                    target[i] = static_cast<T>(rule(Load<Stored, Order>(bytes + i * sizeof(Stored))));
                // Checked while the values are still in the cache.
                if constexpr (std::is_floating_point_v<T>) finite_ = finite_ && Storage::AllFinite({target, count});
                SkipValues(count);
                values = values.subspan(count);
            }
        }
    }

    /// Whether each value read into a double so far is a finite number.
    bool AllFinite() const { return finite_; }

private:
    // Small enough to stay in the processor's cache between the read and the conversion.
    static constexpr std::size_t capacity = std::size_t{64} << 10;

    const File& file_;
    std::uint64_t offset_;
    bool finite_ = true;
    std::unique_ptr<std::byte[]> buffer_ = std::make_unique_for_overwrite<std::byte[]>(capacity);
};

/// The numbers of a text block, in order. Those that are passed over must be valid too.
template <class Stored>
class TextValues {
public:
    explicit TextValues(TextReader& reader) : reader_(reader) {}

    void SkipValues(std::uint64_t count) {
        for (; count > 0; --count) Next();
    }

    template <class T, class Rule>
    void ReadValues(std::span<T> values, Rule rule) {
        for (T& value : values) value = static_cast<T>(rule(Next()));
        if constexpr (std::is_floating_point_v<T>) finite_ = finite_ && Storage::AllFinite(values);
    }

    /// Whether each value read into a double so far is a finite number.
    bool AllFinite() const { return finite_; }

private:
    Stored Next() {
        if constexpr (std::is_unsigned_v<Stored>) {
            return reader_.ReadUnsigned<Stored>();
        } else {
            return reader_.ReadNumber<Stored>();
        }
    }

    TextReader& reader_;
    bool finite_ = true;
};

/// One read of an item into `Target`, a matrix or a frame buffer. The framework has checked the header's claims
/// against the file, sized the target and matched its units; the format only says how a value is stored.
template <class Target>
struct ItemRead {
    std::string_view name;
    const File& file;
    const DataInfo& info;
    Selection selection;
    Target& target;
    /// From the stored unit to the target's. For frames, the power of two that raises the stored resolution to the
    /// target's.
    double scale;
    /// Whether each value that the shared loops gave to a double matrix is a finite number, over every fill of
    /// this read; empty when a format filled the matrix by itself.
    mutable std::optional<bool> allFinite;

    /// Fills the target with `rule` of each stored value.
    template <class Stored, std::endian Order, class Rule = Unchanged>
    void FromBinary(Rule rule = {}) const {
        WithCheapestRule(rule,
                         [&](auto cheapest) { Fill(BinaryValues<Stored, Order>(file, info.dataPosition), cheapest); });
    }

    /// Likewise, and answers the reader, which stands behind the item's last value.
    template <class Stored, class Rule>
    TextReader FromText(Rule rule) const {
        TextReader reader(file, info.dataPosition);
        WithCheapestRule(rule, [&](auto cheapest) { Fill(TextValues<Stored>(reader), cheapest); });
        return reader;
    }

private:
    template <class Values, class Rule>
    void Fill(Values values, Rule rule) const {
        if constexpr (std::is_same_v<Target, FrameBuffer>) {
            for (int index = 0; index < target.GetNumberOfFrames(); ++index) {
                if (target.GetBytesPerPixel() == 1) {
                    FillWindow(values, target.template GetFrame<std::uint8_t>(index, selection.validWindow), rule);
                } else {
                    FillWindow(values, target.template GetFrame<std::uint16_t>(index, selection.validWindow), rule);
                }
            }
        } else {
            FillWindow(values, target, rule);
            allFinite = allFinite.value_or(true) && values.AllFinite();
        }
    }

    template <class Values, class T, class Rule>
    void FillWindow(Values& values, DataWindow2D<T> window, Rule rule) const {
        values.SkipValues(selection.leadingSkip);
        if (selection.rowSkip == 0 && window.IsContiguous()) {
            values.ReadValues(std::span(window[0], window.CellCount()), rule);
        } else {
            for (int row = 0; row < window.Height(); ++row) {
                if (row > 0) values.SkipValues(selection.rowSkip);
                values.ReadValues(window.Row(row), rule);
            }
        }
        values.SkipValues(selection.trailingSkip);
    }
};

/// The rule for a pixel that is raised to the target's resolution: one that lies above the stored resolution's top
/// value is saturated, since its product would not fit the target's pixel.
inline auto RaiseOrSaturate(const ItemRead<FrameBuffer>& read) {
    const auto factor = static_cast<std::uint32_t>(read.scale);
    const auto top = static_cast<std::uint32_t>(read.target.GetMaxValue());
    return [=](std::uint16_t pixel) { return static_cast<std::uint16_t>(std::min(pixel * factor, top)); };
}

/// The rule for a frame's pixel: one below `limit` is raised to the target's resolution, any other is saturated.
inline auto RaisePixel(const ItemRead<FrameBuffer>& read, std::uint16_t limit) {
    const auto top = static_cast<std::uint16_t>(read.target.GetMaxValue());
    return [=, raise = RaiseOrSaturate(read)](std::uint16_t pixel) { return pixel < limit ? raise(pixel) : top; };
}

}  // namespace Vosk::Dodivizod::Storage
