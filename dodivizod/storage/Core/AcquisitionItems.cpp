/*
 * Checks a record of new items against those that the element holds, and reads an item's integer
 * matrix through a quad-aligned window.
 */
#include "dodivizod/storage/Core/AcquisitionItems.h"

#include <algorithm>
#include <array>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {

void AcquisitionItems::RequireNewItems(const AcquisitionData& data) {
    struct Item {
        bool given;
        const char* name;
    };
    const auto items = std::to_array<Item>({
        {data.frameBuffer != nullptr, names::frameBuffer},
        {data.peakFrame != nullptr, names::peakFrame},
        {data.contrast != nullptr, names::contrast},
        {data.mask != nullptr, names::mask},
        {data.dispersionRegionMap != nullptr, dispersionMapName_},
    });
    for (const Item& item : items) {
        // Only items that the record brings can clash; one that is held but not given is passed
        // over.
        if (item.given && HasData(item.name)) throw Failure(StatusCode::ItemPresent);
    }
    if (std::ranges::none_of(items, &Item::given)) throw Failure(StatusCode::DataMissing);
}

void AcquisitionItems::ReadMap(const std::string& name, IntMatrix2D& matrix, const Window2D* window) {
    if (window == nullptr) return ReadIntMatrix(name, matrix, nullptr);
    // A local copy: the caller's window stays as it was, and the pointer below holds only during
    // the call.
    const Window2D widened = window->QuadAligned();
    ReadIntMatrix(name, matrix, &widened);
}

}  // namespace Vosk::Dodivizod::Storage
