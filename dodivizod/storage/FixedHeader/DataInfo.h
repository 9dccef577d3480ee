#pragma once

#include <cstdint>
#include <string_view>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage {

/// The offsets in these formats are signed 32-bit numbers, so no file is written beyond this size.
inline constexpr std::uint64_t largestFileSize = 0x7FFFFFFF;

/// What a header says of a stack of frames beyond its shape.
struct FrameBufferInfo {
    ElementRes resolution = ElementRes::Unknown;
    ScanDirection scanDirection = ScanDirection::BottomUp;
    int acquiredFrames = 0;
};

/// Where and how a header says that one data item is stored: frame after frame, row after row.
struct DataInfo {
    enum class Form {
        Binary,  ///< `elementSize` bytes for each value.
        Text,    ///< At least a digit and a separator for each value.
        Sparse,  ///< Any number of the values may be left out.
    };

    ElementDataType type = ElementDataType::Missing;
    Window2D dataWindow{};
    int frameCount = 1;
    Form form = Form::Binary;
    std::uint64_t elementSize = 0;
    /// From the start of the file.
    std::uint64_t dataPosition = 0;
    std::uint64_t fileDataSize = 0;
    std::uint64_t memoryDataSize = 0;
    FrameBufferInfo frames{};
    /// The header gives the item no value, yet its block holds some, or values stand where the format allows none.
    /// The item is offered, and a read of it refuses the block as damaged rather than passing over what it holds.
    bool valuesBeyondHeader = false;

    /// The bytes of all values at `bytesPerValue` each. Fails with `InvalidContent`, and gives the claim, for a
    /// shape that is negative or overflows.
    std::uint64_t BytesAt(std::uint64_t bytesPerValue) const;
    /// Fails with `ShortRead` when a file of `fileSize` bytes cannot hold the values, and with `InvalidContent`
    /// when the item's own block cannot.
    void RequireStored(std::string_view name, std::uint64_t fileSize) const;
};

/// The part of each stored frame that a read takes, and the values to pass over around it.
struct Selection {
    /// `part` must lie inside `dataWindow`.
    Selection(const Window2D& dataWindow, const Window2D& part);

    Window2D validWindow;
    std::uint64_t leadingSkip;
    /// Between two rows.
    std::uint64_t rowSkip;
    std::uint64_t trailingSkip;
};

}  // namespace Vosk::Dodivizod::Storage
