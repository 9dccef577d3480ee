#pragma once

#include "dodivizod/storage/Core/Host.h"

// A measurement holds its image as an intensity or as frames, and answers for the other form by converting.
namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Makes one frame at the lowest resolution that holds the values. Negative values are shifted to begin at 0, and
/// values beyond 16 bits are scaled down.
void MakeFrameFromIntensity(const IntMatrix2D& intensity, FrameBuffer& frameBuffer);

/// Takes the first frame. A saturated pixel has no data.
void MakeIntensityFromFrame(const FrameBuffer& frameBuffer, IntMatrix2D& intensity);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
