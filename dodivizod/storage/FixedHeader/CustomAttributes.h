#pragma once

#include <string_view>

#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

// Display attributes that formats of more than one lineage have.
namespace Vosk::Dodivizod::Storage {

/// `field` as a number of pixels, under the header's converter for that axis.
template <FixedHeaderDataAttributes::Scale Axis = FixedHeaderDataAttributes::Scale::X>
AttributeValue GetPixels(const FixedHeaderDataAttributes& header, std::string_view field) {
    return UnitNumber(header.Get<double>(field), header.MakeConverter(Axis));
}

/// Adds the fiducial editor's view of four sets of points. Set n, with the letter a to d, has its count in
/// `countField(letter)` and its point i, from 0, in `pointField(letter, 'X' or 'Y', i)`. `count` answers a set's count.
void AddFiducialEditorNames(FieldTable& displayNames, int pointsPerSet, const CustomAttribute& count,
                            std::string (*countField)(char letter),
                            std::string (*pointField)(char letter, char axis, int point));

/// The plain value of `field`.
inline AttributeValue GetTargetField(const FixedHeaderDataAttributes& header, std::string_view field) {
    return header.GetField(field);
}

}  // namespace Vosk::Dodivizod::Storage
