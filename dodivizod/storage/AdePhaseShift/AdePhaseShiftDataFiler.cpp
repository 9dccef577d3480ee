/*
 * Decides which elements the file may hold and creates its measurements. On reading, the first two
 * bytes at an offset tell whether a measurement begins there. On building, a check limits the
 * content to one measurement, or to two that share a sequence; the creation of other element types
 * is left to the base filer.
 */
#include "dodivizod/storage/AdePhaseShift/AdePhaseShiftDataFiler.h"

#include <algorithm>
#include <array>

#include "dodivizod/storage/AdePhaseShift/AdePhaseShiftMeasurementElement.h"
#include "dodivizod/storage/AdePhaseShift/AdeRecords.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {

using Category = DataElementCategory;
using Filer = AdePhaseShiftDataFiler;

Category Filer::GetNextElementType(const File& file, std::uint64_t offset) const {
    std::array<std::byte, 2> bytes{};
    if (file.ReadSome(offset, bytes) < bytes.size()) return Category::Unknown;
    const auto first = Load<std::int16_t>(bytes.data());
    // A file's first header starts with an id, such as 1111 or 1123; a further one starts directly
    // with its first record's tag, 2.
    return IsKnownId(first) || first == AdeRecords().front().tag ? Category::Measurement : Category::Unknown;
}

void Filer::CheckConfiguration(DataElement* parent, std::uint32_t elementType) {
    // The parent matters only for a sequence, which must stand at the top level.
    const bool allowed = elementType == Category::Measurement ? HasRoomForMeasurement()
                                                              : elementType == Category::Sequence && parent == nullptr;
    if (!allowed)
        throw Failure(StatusCode::InvalidContent, "Supported configurations: Meas_A | Meas_A;Seq_A(Meas_A,Meas_B)");
}

std::unique_ptr<DataElementBase> Filer::NewDataElement(const std::string& name, int groupNumber,
                                                       std::uint32_t elementType, const std::string& subType) {
    if (elementType != Category::Measurement)
        return FixedHeaderDataFiler::NewDataElement(name, groupNumber, elementType, subType);
    return std::make_unique<AdePhaseShiftMeasurementElement>(*this, name, groupNumber);
}

bool Filer::HasRoomForMeasurement() const {
    const auto isMeasurement = [](const auto& element) { return element->Category() == Category::Measurement; };
    if (std::ranges::count_if(Elements(), isMeasurement) >= 2) return false;

    const DataElement* const first = FindTopLevel(Category::Measurement);
    auto* const sequence = dynamic_cast<SequenceElement*>(FindTopLevel(Category::Sequence));
    // A second measurement needs a top-level sequence whose sole entry is the first one. Beside a
    // lone Meas_A, or one with an empty Seq_A, it is refused.
    return first == nullptr || (sequence != nullptr && sequence->GetCount() == 1 && sequence->GetElement(0) == first);
}

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
