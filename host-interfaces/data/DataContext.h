#pragma once

#include <memory>

#include "host-interfaces/data/PropertyBag.h"
#include "host-interfaces/data/Window2D.h"
#include "host-interfaces/units/Converters.h"

namespace Vosk::Dodivizod::Analysis {

/// Where some data lies and how it was taken: a window, a lateral resolution and further attributes. It owns
/// the three parts; one that is null is neither read nor stored. A new context has no window, the unknown
/// resolution and an empty bag.
class DataContext {
public:
    Window2D* GetWindow() { return window_.get(); }
    UnitNumber* GetLateralResolution() { return lateralResolution_.get(); }
    PropertyBag* GetDataAttributes() { return dataAttributes_.get(); }
    const Window2D* GetWindow() const { return window_.get(); }
    const UnitNumber* GetLateralResolution() const { return lateralResolution_.get(); }
    const PropertyBag* GetDataAttributes() const { return dataAttributes_.get(); }

    /// Each takes the part over in place of the present one, which it may also be.
    void SetWindow(Window2D* window) { Adopt(window_, window); }
    void SetLateralResolution(UnitNumber* resolution) { Adopt(lateralResolution_, resolution); }
    void SetDataAttributes(PropertyBag* attributes) { Adopt(dataAttributes_, attributes); }

private:
    template <class T>
    static void Adopt(std::unique_ptr<T>& owner, T* part) {
        if (part != owner.get()) owner.reset(part);
    }

    std::unique_ptr<Window2D> window_;
    std::unique_ptr<UnitNumber> lateralResolution_ =
        std::make_unique<UnitNumber>(-1.0, std::make_unique<LinearConverter>());
    std::unique_ptr<PropertyBag> dataAttributes_ = std::make_unique<PropertyBag>();
};

}  // namespace Vosk::Dodivizod::Analysis
