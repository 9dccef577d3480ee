/*
 * Keeps the camera size and the item windows in header fields. An item's window is stored with its
 * origin and size under a prefix, but the camera has only a width and a height, so its window
 * always starts at 0, 0 when read back.
 */
#include "dodivizod/storage/Classic/InstrumentAttributes.h"

#include <array>
#include <utility>

namespace Vosk::Dodivizod::Storage::Classic {
namespace {

constexpr std::string_view cameraWidth = "attr.camera_width";
constexpr std::string_view cameraHeight = "attr.camera_height";

}  // namespace

Window2D InstrumentAttributes::GetCameraWindow() const { return {0, 0, Get<int>(cameraWidth), Get<int>(cameraHeight)}; }

void InstrumentAttributes::SetCameraWindow(const Window2D& window) {
    // A start above 0 is accepted but not kept: only the far edges are stored, so the camera grows
    // to include the space before the window.
    if (window.RowStart() < 0 || window.ColumnStart() < 0) {
        throw Failure(StatusCode::NotSupported,
                      "Negative world coordinate origin is not supported by this file format");
    }
    const std::array sizes = {std::pair(cameraWidth, window.ColumnEnd()), std::pair(cameraHeight, window.RowEnd())};
    // Both sizes are checked before either is set, so a height that does not fit leaves the old
    // width in place.
    for (const auto& [field, size] : sizes) RequireFits(field, size);
    for (const auto& [field, size] : sizes) {
        Set(field, size);
        FlagAsSet(field);
    }
}

Window2D InstrumentAttributes::GetWindow(const std::string& prefix) const {
    // A window takes its row before its column, hence y before x here.
    return {Get<int>(prefix + "org_y"), Get<int>(prefix + "org_x"), Get<int>(prefix + "width"),
            Get<int>(prefix + "height")};
}

void InstrumentAttributes::PutWindow(const std::string& prefix, const Window2D& window) {
    PutExact(prefix + "org_y", window.RowStart());
    PutExact(prefix + "org_x", window.ColumnStart());
    PutExact(prefix + "width", window.Width());
    PutExact(prefix + "height", window.Height());
}

}  // namespace Vosk::Dodivizod::Storage::Classic
