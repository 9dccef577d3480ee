#pragma once

#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

namespace Vosk::Dodivizod::Storage::Classic {

/// A header that describes the instrument's camera in `attr.camera_width`, `attr.camera_height` and
/// `attr.lateral_res`, as the classic header and all its relatives do.
class InstrumentAttributes : public FixedHeaderDataAttributes {
public:
    Window2D GetCameraWindow() const final;
    /// The camera starts at the origin, so its size becomes the window's far edges.
    void SetCameraWindow(const Window2D& window) final;
    double GetLateralResolution() const final { return Get<double>("attr.lateral_res"); }
    void SetLateralResolution(double meters) final { Set("attr.lateral_res", meters); }

protected:
    using FixedHeaderDataAttributes::FixedHeaderDataAttributes;

    /// The window in the fields `prefix` + "org_x", "org_y", "width" and "height".
    Window2D GetWindow(const std::string& prefix) const;
    /// Fails with `WriteFailed` for a window that does not fit them.
    void PutWindow(const std::string& prefix, const Window2D& window);
};

}  // namespace Vosk::Dodivizod::Storage::Classic
