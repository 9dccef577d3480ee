#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// The bits in the answer of `GetDataElementCategories`.
enum CategoryBits : std::uint32_t {
    MeasurementBit = 1,
    AcquisitionBit = 2,
    SysCharBit = 4,
    VolantrixSignalBit = 8,
    UnrecognisedItemBit = 0x80000000,
};

/// `bits`, and the bits of the kinds of element that hold items of these names.
std::uint32_t ClassifyDataName(const std::vector<std::string>& itemNames, std::uint32_t bits);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
