/*
 * Stores a frame buffer as a three-dimensional dataset, frames first, with attributes that say how
 * to rebuild it. The whole allocated window is written, padding included, and the attributes keep
 * both that window and the coordinates of the valid pixels. Reading checks the attributes against
 * the extent of the dataset, allocates the caller's buffer, and copies the part that both windows
 * share. The enumerations are stored as texts through two tables that serve both directions.
 */
#include "dodivizod/storage/Hdf5/StoredFrames.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/StoredWindow.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

template <class Value>
struct Named {
    Value value;
    std::string_view text;
};

// These texts are part of the file format: changing one makes files that hold the old text
// unreadable.
constexpr auto resolutions = std::to_array<Named<ElementRes>>({
    {ElementRes::Resolution8, "Resolution8"},
    {ElementRes::Resolution10, "Resolution10"},
    {ElementRes::Resolution12, "Resolution12"},
    {ElementRes::Resolution14, "Resolution14"},
    {ElementRes::Resolution16, "Resolution16"},
});

constexpr auto directions = std::to_array<Named<ScanDirection>>({
    {ScanDirection::BottomUp, "BottomUp"},
    {ScanDirection::TopDown, "TopDown"},
});

template <class Table, class Value>
std::string ToString(const Table& table, Value value) {
    // A value without a row is refused, so no text is stored that `ToValue` could not turn back.
    const auto found = std::ranges::find(table, value, &Named<Value>::value);
    if (found == table.end()) throw Failure(StatusCode::InvalidArgument);
    return std::string(found->text);
}

template <class Table>
auto ToValue(const Table& table, std::string_view text) {
    // Case is ignored on the way back, unlike the spelling, which has to match a row in full.
    const auto found = std::ranges::find_if(table, [&](const auto& row) { return EqualsIgnoringCase(row.text, text); });
    if (found == table.end()) throw Failure(StatusCode::InvalidArgument);
    return found->value;
}

// Any size but 1 means 16 bits, so a size that comes from a file has to be checked beforehand, as
// `StoredPixelType` does.
hid_t PixelType(std::size_t bytes) { return bytes == 1 ? NumberType<std::uint8_t>() : NumberType<std::uint16_t>(); }

/// The first pixel of all frames, which follow each other without gaps.
template <class Buffer>
auto* PixelsOf(Buffer& frameBuffer) {
    using Pointer = std::conditional_t<std::is_const_v<Buffer>, const void*, void*>;
    // The buffer is asked for 8-bit pixels first, and a null answer leads to the 16-bit ones.
    const Pointer narrow = frameBuffer.template GetRawFrame<std::uint8_t>(0);
    return narrow != nullptr ? narrow : Pointer{frameBuffer.template GetRawFrame<std::uint16_t>(0)};
}

// Puts the frame axis in front: 3 frames of a {4, 6} plane give {3, 4, 6}. It serves for offsets
// as well, where 0 means to start at the first frame.
Shape WithFrames(int frames, Shape plane) {
    plane.insert(plane.begin(), static_cast<hsize_t>(frames));
    return plane;
}

void RequireStack(const DataSet& dataSet) {
    if (dataSet.Extents().size() != 3) {
        throw Failure(StatusCode::ReadFailed, "Invalid FrameBuffer data shape (not 3D array)");
    }
}

Window2D ReadAllocatedOrigin(const Hdf5AttributeHelper& attributes, const Window2D& coordinates) {
    // One that is there but cannot be read is not guessed at: every pixel would shift.
    return attributes.Has(names::allocatedWindow) ? attributes.ReadWindow(names::allocatedWindow)
                                                  : coordinates.QuadAligned();
}

}  // namespace

NewItem FramesItem(const FrameBuffer& frameBuffer) {
    // Both texts are made now and not in `write`, so that an unknown value is refused before the
    // file is touched.
    const std::string resolution = ToString(resolutions, frameBuffer.GetElementRes());
    const std::string direction = ToString(directions, frameBuffer.GetScanDirection());
    // `ReadFrames` refuses such a count, so it has to be stopped on the way in.
    if (frameBuffer.GetNumberOfFrames() > 0 && frameBuffer.GetAcquiredFrameCount() < 1) {
        throw Failure(StatusCode::InvalidArgument, "Frames with a frame count below 1 could not be read back");
    }

    const hid_t pixelType = PixelType(static_cast<std::size_t>(frameBuffer.GetBytesPerPixel()));
    // Holds the buffer by reference, while the pixel type and the shape are fixed now. The buffer
    // must stay alive and keep its size until this has run.
    const auto write = [&frameBuffer, resolution, direction, pixelType](DataSet& dataSet, std::int32_t groupNumber) {
        dataSet.WriteAll(pixelType, PixelsOf(frameBuffer));
        const Hdf5AttributeHelper attributes = dataSet.Attributes();
        attributes.WriteValue(names::coordinates, Window2D(frameBuffer));
        attributes.WriteValue(names::allocatedWindow, frameBuffer.GetAllocatedWindow());
        attributes.WriteValue(names::elementResolution, resolution);
        attributes.WriteValue(names::scanDirection, direction);
        attributes.WriteValue(names::frameCount, frameBuffer.GetAcquiredFrameCount());
        attributes.WriteValue(names::groupNumber, groupNumber);
    };
    // The shape follows the allocated window, since `WriteAll` takes the pixels in one block with
    // the padding between them.
    const Shape shape = WithFrames(frameBuffer.GetNumberOfFrames(), ShapeOf(frameBuffer.GetAllocatedWindow()));
    return {ElementDataType::Frames, {pixelType, shape, DataSetLayout::Slices}, write, {}};
}

void ReadFrames(const DataSet& dataSet, FrameBuffer& frameBuffer, ElementRes resolution, const Window2D* window,
                FrameRange range) {
    dataSet.RequireFitsIn(StoredPixelType(dataSet));
    const Hdf5AttributeHelper attributes = dataSet.Attributes();
    const Window2D coordinates = attributes.ReadWindow(names::coordinates);
    const Window2D origin = ReadAllocatedOrigin(attributes, coordinates);
    // The caller's resolution is a lower limit. Asking for 8 bits of frames stored with 12 gives
    // 12, and asking for 16 gives 16. This relies on enumerators that rise with the depth.
    resolution = std::max(resolution, ToValue(resolutions, attributes.ReadText(names::elementResolution)));
    const ScanDirection direction = ToValue(directions, attributes.ReadText(names::scanDirection));
    const std::int32_t acquiredFrames = attributes.ReadInt(names::frameCount);
    if (acquiredFrames < 1) throw Failure(StatusCode::ReadFailed, "Invalid FrameBuffer-FrameCount stored in the file");
    RequireStack(dataSet);
    const hid_t pixelType = PixelType(resolution == ElementRes::Resolution8 ? 1 : 2);
    // Asked again for the type in the buffer, which may differ from the stored one, as when 8-bit
    // pixels are read into 16 bits.
    dataSet.RequireFitsIn(pixelType);

    const Window2D stored = CoveredWindow(dataSet, origin);
    // For a single frame the count is 1 even if the dataset has none. The comparison with the
    // extent below catches that case.
    const int frames = range == FrameRange::All ? dataSet.Extent(0) : 1;
    if (!coordinates.IsWellFormed() || !stored.Contains(coordinates) || frames > dataSet.Extent(0) ||
        !coordinates.QuadAligned().IsWellFormed()) {
        throw Failure(StatusCode::ReadFailed, "The stored frames do not cover their window");
    }
    // The checks above come before this call, so frames refused by them leave the caller's buffer
    // as it was. The count and direction are set afterwards, on the new allocation.
    Check(frameBuffer.ReAllocate(resolution, WindowToRead(coordinates, window), frames));
    frameBuffer.SetAcquiredFrameCount(acquiredFrames);
    frameBuffer.SetScanDirection(direction);

    // Frames that were stored with less padding than this buffer has leave the rest of it zero.
    const Window2D& allocated = frameBuffer.GetAllocatedWindow();
    // The same pixels lie at different offsets on the two sides. If the stored window starts at
    // column 4 and the buffer at column 0, a part that starts at 4 has offset 0 in the file and 4
    // in memory.
    const Window2D part = allocated.Intersection(stored);
    dataSet.Read(pixelType, {WithFrames(0, OffsetOf(part, stored)), WithFrames(frames, ShapeOf(part))},
                 WithFrames(frames, ShapeOf(allocated)), WithFrames(0, OffsetOf(part, allocated)),
                 PixelsOf(frameBuffer));
}

hid_t StoredPixelType(const DataSet& dataSet) {
    if (Call(StatusCode::ReadFailed, H5Tget_class, dataSet.StoredType()) != H5T_INTEGER) {
        throw Failure(StatusCode::ReadFailed, "Unexpected data type in the file - not an integer data type");
    }
    // The class alone is not enough: wider integers are integers too, and `PixelType` would take
    // them for 16 bits.
    const std::size_t bytes = Call(StatusCode::ReadFailed, H5Tget_size, dataSet.StoredType());
    if (bytes != 1 && bytes != 2) {
        throw Failure(StatusCode::ReadFailed, "Unexpected data type in the file - not 8-bit or 16-bit integer");
    }
    return PixelType(bytes);
}

std::size_t StoredFrameSize(const DataSet& dataSet) {
    RequireStack(dataSet);
    const std::size_t pixelSize = Call(StatusCode::ReadFailed, H5Tget_size, StoredPixelType(dataSet));
    // A {3, 4, 6} stack of 16-bit pixels gives 72 / 3 * 2 = 48 bytes, padding included. The lower
    // limit of 1 avoids a division by zero for an empty stack, which gives 0. The size is that of
    // the stored pixels: read at a higher resolution, 8-bit frames take twice as much.
    return dataSet.ValueCount() / std::max<hsize_t>(dataSet.Extents()[0], 1) * pixelSize;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
