#pragma once

#include <memory>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage::Classic {

/// Heights in the phase counts of the classic header: fractions of a fringe, as fine as `attr.phase_res` says.
class VosksHeightConverter final : public HeightConverter {
public:
    /// A parameter that is not above 0 becomes the host's invalid one.
    VosksHeightConverter(double wavelength, double intfScaleFactor, double obliquityFactor, int phaseResolution)
        : HeightConverter(Unit::Fringes, wavelength > 0 ? wavelength : InvalidWaveLength,
                          intfScaleFactor > 0 ? intfScaleFactor : InvalidIntfScaleFactor,
                          obliquityFactor > 0 ? obliquityFactor : InvalidObliquityFactor),
          countsPerFringe_(CountsPerFringe(phaseResolution)) {}

    std::unique_ptr<UnitConverter> Clone() const override { return std::make_unique<VosksHeightConverter>(*this); }
    double GetSlopeToBaseUnit(const Unit& unit) const override {
        return HeightConverter::GetSlopeToBaseUnit(unit) * countsPerFringe_;
    }

private:
    static constexpr double CountsPerFringe(int phaseResolution) {
        switch (phaseResolution) {
            case 1: return 32768;
            case 2: return 131072;
            default: return 4096;
        }
    }

    double countsPerFringe_;
};

}  // namespace Vosk::Dodivizod::Storage::Classic
