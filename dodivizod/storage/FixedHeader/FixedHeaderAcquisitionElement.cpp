/*
 * Writes an acquisition's items into a fixed-header file in one guarded step. The checks come
 * first, then the format's hooks place the blocks in the header and write them, and `StoreItems`
 * ties both to the header's own update.
 */
#include "dodivizod/storage/FixedHeader/FixedHeaderAcquisitionElement.h"

#include <array>

namespace Vosk::Dodivizod::Storage {
namespace {

constexpr std::array acquisitionItems = {names::frameBuffer, names::peakFrame, names::contrast,
                                         names::dispersionRegionMap, names::mask};

}  // namespace

FixedHeaderAcquisitionElement::FixedHeaderAcquisitionElement(FixedHeaderDataFiler& filer, const std::string& name,
                                                             int groupNumber,
                                                             std::unique_ptr<FixedHeaderDataAttributes> attributes)
    : FixedHeaderDataElement(filer, name, groupNumber, DataElementCategory::Acquisition, acquisitionItems,
                             std::move(attributes)),
      AcquisitionItems(names::dispersionRegionMap) {}

void FixedHeaderAcquisitionElement::WriteAcquisition(const AcquisitionData& data) {
    Perform([&] {
        GetAccess().RequireWritable();
        RequireNewItems(data);
        Attributes().RequireSettable();
        ValidateForWrite(data);

        // Taken after the checks, so that data refused by them starts no write step. The size
        // found here is what `UpdateHeader` places the blocks by, and the step's lock is handed on
        // to the store.
        FixedHeaderDataFiler::WriteStep step = BeginWrite();
        Attributes().StoreItems(
            step.Lock(), acquisitionItems, [&] { UpdateHeader(data, step.SizeFound()); },
            [&](OutputStream& out) { WriteBlocks(data, out); });
        // Items that already have a node keep it; metadata is filled in just for those without
        // one.
        for (const char* const item : acquisitionItems) {
            if (Node().FindTarget(item) == nullptr) FillDataMetaData(item);
        }
    });
}

}  // namespace Vosk::Dodivizod::Storage
