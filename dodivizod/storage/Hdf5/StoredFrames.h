#pragma once

#include <cstddef>

#include "dodivizod/storage/Hdf5/NewItem.h"

// A frame buffer is a dataset {frames, rows, columns} of unsigned 8- or 16-bit integers over its allocated window.
// Its attributes give that window and the buffer's own, the resolution, the scan direction and the acquired count.
namespace Vosk::Dodivizod::Storage::Hdf5 {

enum class FrameRange { All, FirstOnly };

NewItem FramesItem(const FrameBuffer& frameBuffer);

/// Reads the part inside `window` (null: all of it) at `resolution` or the stored one, whichever is higher.
void ReadFrames(const DataSet& dataSet, FrameBuffer& frameBuffer, ElementRes resolution, const Window2D* window,
                FrameRange range);

/// The unsigned type of a stored pixel's width.
hid_t StoredPixelType(const DataSet& dataSet);

/// In bytes.
std::size_t StoredFrameSize(const DataSet& dataSet);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
