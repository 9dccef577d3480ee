/*
 * Manages a stack of frames in one block and hands out pointers and views into it. `ReAllocate`
 * sets the memory and the layout together, and `FindFrame` later derives a frame's address from
 * both. The raw, windowed and heap-allocated accesses all go through `FindFrame`, so its checks of
 * index and pixel width hold for each of them.
 */
#include "host-interfaces/data/FrameBuffer.h"

#include <new>
#include <utility>

namespace Vosk::Dodivizod::Analysis {

FrameBuffer::FrameBuffer(FrameBuffer&& other) noexcept { *this = std::move(other); }

FrameBuffer& FrameBuffer::operator=(FrameBuffer&& other) noexcept {
    if (this == &other) return *this;
    // The explicit template argument limits the exchange to the window base; the other members
    // follow one by one.
    Window2D::operator=(std::exchange<Window2D>(other, {}));
    // The default layout has 0 frames, so `FindFrame` refuses every index of the emptied buffer
    // before it computes an address.
    layout_ = std::exchange(other.layout_, {});
    memory_ = std::move(other.memory_);
    status_ = std::move(other.status_);
    return *this;
}

Status FrameBuffer::ReAllocate(ElementRes resolution, const Window2D& window, int frames) {
    const Window2D allocated = window.QuadAligned();
    // The accepted values are 8, 10, 12, 14 and 16; an odd number cast to the enumeration, such as
    // 11, is refused.
    if (resolution < ElementRes::Resolution8 || resolution > ElementRes::Resolution16 || resolution % 2 != 0) {
        return status_ = Status::Error(StatusCode::InvalidArgument, "resolution");
    }
    if (!window.IsWellFormed() || !allocated.Contains(window)) {
        return status_ = Status::Error(StatusCode::InvalidArgument, "window");
    }
    // A negative frame count is refused inside `Allocate`, while 0 is accepted. The window and
    // layout change only after success, as they must describe the block that is held.
    status_ = memory_.Allocate(allocated, frames, resolution == ElementRes::Resolution8 ? 1 : 2);
    if (status_.IsSuccess()) {
        Window2D::operator=(window);
        layout_ = {allocated, resolution, frames, frames, ScanDirection::BottomUp};
    }
    return status_;
}

// The status replaces the one `ReAllocate` left, so a caller that needs that outcome reads it
// first.
Status FrameBuffer::MakeThreadData(int threadCount) {
    return status_ = threadCount > 0 ? Status() : Status::Error(StatusCode::InvalidArgument, "threadCount");
}

template <class Pixel>
DataWindow2D<Pixel> FrameBuffer::GetFrame(int index, const Window2D& window) const {
    const Window2D& allocated = layout_.allocated;
    const auto noData = static_cast<Pixel>(GetMaxValue());
    auto* const frame = static_cast<Pixel*>(FindFrame(index, sizeof(Pixel)));
    if (frame == nullptr || !window.IsWellFormed() || !allocated.Contains(window)) return {{}, nullptr, 0, noData};

    const std::ptrdiff_t stride = allocated.Width();
    // Both windows use absolute coordinates. With an allocated window from row 4, column 8, 16
    // wide, a view from row 5, column 10 starts at 1 * 16 + 2 = 18 pixels.
    const std::ptrdiff_t offset =
        (window.RowStart() - allocated.RowStart()) * stride + (window.ColumnStart() - allocated.ColumnStart());
    return {window, frame + offset, stride, noData};
}

template DataWindow2D<std::uint8_t> FrameBuffer::GetFrame(int, const Window2D&) const;
template DataWindow2D<std::uint16_t> FrameBuffer::GetFrame(int, const Window2D&) const;

template <class Pixel>
DataWindow2D<Pixel>* FrameBuffer::NewView(int index) const {
    // Checked first so that a refused index or pixel type gives null, not a new view that is
    // empty. Null also results when the view itself cannot be allocated.
    if (GetRawFrame<Pixel>(index) == nullptr) return nullptr;
    return new (std::nothrow) DataWindow2D<Pixel>(GetFrame<Pixel>(index, *this));
}

DataWindow2D<std::uint8_t>* FrameBuffer::GetMatrix8(int index) const { return NewView<std::uint8_t>(index); }

DataWindow2D<std::uint16_t>* FrameBuffer::GetMatrix16(int index) const { return NewView<std::uint16_t>(index); }

void* FrameBuffer::FindFrame(int index, std::size_t pixelSize) const {
    // The bound is the number of frames held, not the acquired count, which may be larger.
    if (index < 0 || index >= layout_.frames || std::cmp_not_equal(pixelSize, GetBytesPerPixel())) return nullptr;
    return memory_.As<std::byte>() + static_cast<std::size_t>(index) * layout_.allocated.CellCount() * pixelSize;
}

}  // namespace Vosk::Dodivizod::Analysis
