#pragma once

#include <cstdint>

#include "host-interfaces/Status.h"
#include "host-interfaces/data/CellMemory.h"
#include "host-interfaces/data/DataWindow2D.h"

namespace Vosk::Dodivizod::Analysis {

namespace ElementResolutions {

/// The bits that a frame's pixel uses. Eight bits take one byte, the others two.
enum ElementRes : int {
    Unknown = -1,
    Resolution8 = 8,
    Resolution10 = 10,
    Resolution12 = 12,
    Resolution14 = 14,
    Resolution16 = 16,
};

}  // namespace ElementResolutions

namespace ScanDirections {

enum ScanDirection : int { TopDown = -1, Unknown = 0, BottomUp = 1 };

}  // namespace ScanDirections

using ElementResolutions::ElementRes;
using ScanDirections::ScanDirection;

/// A stack of camera frames over one window. It owns them, and can be moved but not copied.
///
/// Each frame is allocated over the window widened to the absolute 4-pixel grid, with zeros around the
/// window's own pixels; the frames follow each other without gaps.
class FrameBuffer : public Window2D {
public:
    FrameBuffer() = default;
    /// Leaves `other` without frames.
    FrameBuffer(FrameBuffer&& other) noexcept;
    FrameBuffer& operator=(FrameBuffer&& other) noexcept;
    ~FrameBuffer() = default;

    /// Makes `frames` frames of zeros, sets the acquired count to that number too and the scan direction to
    /// `BottomUp`. After a failure (`InvalidArgument`, `OutOfMemory`) the buffer is as it was.
    Status ReAllocate(ElementRes resolution, const Window2D& window, int frames);
    /// Declares how many threads will work on the frames: at least one. They need no state of their own here.
    Status MakeThreadData(int threadCount);
    /// The outcome of the last of those two.
    const Status& GetStatus() const { return status_; }

    const Window2D& GetAllocatedWindow() const { return layout_.allocated; }
    /// The frames that the buffer holds.
    int GetNumberOfFrames() const { return layout_.frames; }
    ElementRes GetElementRes() const { return layout_.resolution; }
    int GetBytesPerPixel() const { return layout_.resolution == ElementRes::Resolution8 ? 1 : 2; }
    /// 2^bits − 1: a saturated pixel, and the frames' no-data value.
    int GetMaxValue() const { return (1 << layout_.resolution) - 1; }

    /// The frames that the instrument took, which may be more than were kept.
    int GetAcquiredFrameCount() const { return layout_.acquiredFrames; }
    void SetAcquiredFrameCount(int count) { layout_.acquiredFrames = count; }
    ScanDirection GetScanDirection() const { return layout_.direction; }
    void SetScanDirection(ScanDirection direction) { layout_.direction = direction; }

    // In what follows, `Pixel` is `std::uint8_t` or `std::uint16_t`. An index out of range, or a pixel of
    // another width than the buffer's, gives null or an empty window.

    /// The first pixel of a frame's allocated window, row after row; the buffer keeps it until it is reallocated.
    template <class Pixel>
    Pixel* GetRawFrame(int index) {
        return static_cast<Pixel*>(FindFrame(index, sizeof(Pixel)));
    }
    template <class Pixel>
    const Pixel* GetRawFrame(int index) const {
        return static_cast<const Pixel*>(FindFrame(index, sizeof(Pixel)));
    }
    /// Ends the use of a raw frame. Frames stay in memory here, so there is nothing to give back.
    void ReleaseRawFrame(const void* /*frame*/) const {}

    /// A view of a frame over `window`, which must lie inside the allocated window.
    template <class Pixel>
    DataWindow2D<Pixel> GetFrame(int index, const Window2D& window) const;

    /// A new view of a frame over the buffer's own window, which the caller owns.
    DataWindow2D<std::uint8_t>* GetMatrix8(int index) const;
    DataWindow2D<std::uint16_t>* GetMatrix16(int index) const;

private:
    struct Layout {
        Window2D allocated;
        ElementRes resolution = ElementRes::Resolution8;
        int frames = 0;
        int acquiredFrames = 0;
        ScanDirection direction = ScanDirection::BottomUp;
    };

    void* FindFrame(int index, std::size_t pixelSize) const;
    template <class Pixel>
    DataWindow2D<Pixel>* NewView(int index) const;

    Layout layout_;
    CellMemory memory_;
    Status status_;
};

}  // namespace Vosk::Dodivizod::Analysis
