#pragma once

#include "dodivizod/storage/FixedHeader/FixedHeaderDataFiler.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// The "Legacy" filer, for two binary files that their magic numbers tell apart: the classic data file, which is
/// one or more measurements, and the file of one scanning white-light (SWLI) acquisition.
class LegacyDataFiler final : public FixedHeaderDataFiler {
private:
    DataElementCategory GetNextElementType(const File& file, std::uint64_t offset) const override;
    void CheckConfiguration(DataElement* parent, std::uint32_t elementType) override;
    /// Classic measurements, which a scan reads as further members.
    bool TakesAppendedElements(const File& file, std::uint64_t from, std::uint64_t to) const override;
    std::unique_ptr<DataElementBase> NewDataElement(const std::string& name, int groupNumber, std::uint32_t elementType,
                                                    const std::string& subType) override;
};

}  // namespace Vosk::Dodivizod::Storage::Legacy
