#pragma once

#include <memory>
#include <string>

#include "dodivizod/storage/Core/AcquisitionItems.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataElement.h"

namespace Vosk::Dodivizod::Storage {

/// The acquisition of a fixed-header file. Each write appends the blocks of its items to the file and keeps those
/// that are there. The format's three hooks run in the order below; the first two refuse what they must before a
/// byte is written.
class FixedHeaderAcquisitionElement : public FixedHeaderDataElement, public AcquisitionItems {
public:
    void WriteAcquisition(const AcquisitionData& data) final;

protected:
    FixedHeaderAcquisitionElement(FixedHeaderDataFiler& filer, const std::string& name, int groupNumber,
                                  std::unique_ptr<FixedHeaderDataAttributes> attributes);

    /// Refuses data that the format, or this file's version, cannot hold.
    virtual void ValidateForWrite(const AcquisitionData& data) const = 0;
    /// Places the items' blocks in the header, and refuses values that do not fit. The file has `fileSize` bytes, to
    /// which a header that is new will be added first.
    virtual void UpdateHeader(const AcquisitionData& data, std::uint64_t fileSize) = 0;
    /// Writes the blocks in the order in which they were placed.
    virtual void WriteBlocks(const AcquisitionData& data, OutputStream& out) = 0;
};

}  // namespace Vosk::Dodivizod::Storage
