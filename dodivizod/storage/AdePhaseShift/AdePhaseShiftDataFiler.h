#pragma once

#include "dodivizod/storage/FixedHeader/FixedHeaderDataFiler.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {

/// The "AdePhaseShift" filer, for a binary file of one surface or of a sequence of two.
class AdePhaseShiftDataFiler final : public FixedHeaderDataFiler {
private:
    DataElementCategory GetNextElementType(const File& file, std::uint64_t offset) const override;
    void CheckConfiguration(DataElement* parent, std::uint32_t elementType) override;
    std::unique_ptr<DataElementBase> NewDataElement(const std::string& name, int groupNumber, std::uint32_t elementType,
                                                    const std::string& subType) override;

    bool HasRoomForMeasurement() const;
};

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
