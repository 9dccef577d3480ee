/*
 * Compares the items offered for a write with those that the element holds, and throws on a clash.
 */
#include "dodivizod/storage/Core/MeasurementItems.h"

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {

// A null item is not offered, so it cannot clash.
void MeasurementItems::RequireNewItems(const MeasurementData& data) {
    const auto repeats = [&](const void* given, const char* name) { return given != nullptr && HasData(name); };
    if (repeats(data.surface, names::surface) || repeats(data.intensity, names::intensity) ||
        repeats(data.frameBuffer, names::frameBuffer) || repeats(data.systemError, names::systemError)) {
        throw Failure(StatusCode::ItemPresent);
    }
    // Repeated items are ruled out by now; this catches frames offered beside a stored intensity,
    // or the reverse.
    if (repeats(data.intensity, names::frameBuffer) || repeats(data.frameBuffer, names::intensity)) {
        throw Failure(StatusCode::ConflictingData,
                      "Intensity and FrameBuffer data cannot exist in the same data element");
    }
}

}  // namespace Vosk::Dodivizod::Storage
