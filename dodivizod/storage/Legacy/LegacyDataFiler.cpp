/*
 * Decides what a legacy file may contain and creates the matching elements. The magic number at an
 * offset tells a classic measurement from a SWLI acquisition, and the two kinds never share a
 * file. For data added behind the known elements, the filer walks from header to header and
 * accepts it only if it consists of complete measurements.
 */
#include "dodivizod/storage/Legacy/LegacyDataFiler.h"

#include "dodivizod/storage/Legacy/LegacyAcquisitionElement.h"
#include "dodivizod/storage/Legacy/LegacyDatDataAttributes.h"
#include "dodivizod/storage/Legacy/LegacyMeasurementElement.h"
#include "dodivizod/storage/Legacy/MagicNumber.h"

namespace Vosk::Dodivizod::Storage::Legacy {

using Category = DataElementCategory;

// A number in either byte order is recognised. One that belongs to neither family gives Unknown,
// not an exception.
Category LegacyDataFiler::GetNextElementType(const File& file, std::uint64_t offset) const {
    const std::uint32_t magic = ReadMagicNumber(file, offset);
    if (classicMagic.MatchesInEitherOrder(magic)) return Category::Measurement;
    return swliMagic.MatchesInEitherOrder(magic) ? Category::Acquisition : Category::Unknown;
}

void LegacyDataFiler::CheckConfiguration(DataElement* parent, std::uint32_t elementType) {
    const auto lacks = [&](Category category) { return FindTopLevel(category) == nullptr; };
    // A Sequence counts as classic only at the top level. One with a parent falls to the other
    // branch below, where only an Acquisition can pass, and is refused.
    const bool classic =
        elementType == Category::Measurement || (elementType == Category::Sequence && parent == nullptr);
    const bool allowed =
        classic ? lacks(Category::Acquisition)
                : elementType == Category::Acquisition && lacks(Category::Measurement) && lacks(Category::Sequence);
    if (!allowed)
        throw Failure(
            StatusCode::InvalidContent,
            "Supported configurations: One Acquisition, one Measurement with optional Sequence of Measurements");
}

bool LegacyDataFiler::TakesAppendedElements(const File& file, std::uint64_t from, std::uint64_t to) const {
    if (FindTopLevel(Category::Acquisition) != nullptr) return false;
    // Attempt turns a Failure from the walk, including one from loading a header, into a status,
    // so unsuitable data gives false. An empty range gives true.
    const Status whole = Attempt([&] {
        for (std::uint64_t offset = from; offset < to;) {
            if (GetNextElementType(file, offset) != Category::Measurement) throw Failure(StatusCode::ReadFailed);
            LegacyDatDataAttributes header(GetAccess());
            // The end comes from the block sizes in the header. With `to` at 3000, a member from
            // 2000 to 3000 passes, while one that ends at 3500 fails. Refusing an end at or before
            // the offset also keeps the loop from standing still.
            const std::uint64_t end = header.LoadHeader(file, offset, {});
            // A member whose blocks are not all there yet.
            if (end <= offset || end > to) throw Failure(StatusCode::ReadFailed);
            offset = end;
        }
    });
    return whole.IsSuccess();
}

std::unique_ptr<DataElementBase> LegacyDataFiler::NewDataElement(const std::string& name, int groupNumber,
                                                                 std::uint32_t elementType,
                                                                 const std::string& subType) {
    if (elementType == Category::Measurement)
        return std::make_unique<LegacyMeasurementElement>(*this, name, groupNumber);
    if (elementType == Category::Acquisition)
        return std::make_unique<LegacyAcquisitionElement>(*this, name, groupNumber);
    // Other types, such as the Sequence that groups measurements, are left to the base class.
    return FixedHeaderDataFiler::NewDataElement(name, groupNumber, elementType, subType);
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
