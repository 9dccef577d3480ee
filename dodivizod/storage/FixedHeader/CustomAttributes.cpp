/*
 * Builds the table entries through which a header's fiducial points appear under the editor's
 * display names. One entry gives the constant number of sets; the rest pair a display name,
 * counted from 1, with the header field that the caller's two functions name, whose points count
 * from 0.
 */
#include "dodivizod/storage/FixedHeader/CustomAttributes.h"

namespace Vosk::Dodivizod::Storage {
namespace {

constexpr std::int32_t fiducialSets = 4;
constexpr CustomAttribute setCount{
    [](const FixedHeaderDataAttributes&, std::string_view) { return AttributeValue(fiducialSets); }};

}  // namespace

void AddFiducialEditorNames(FieldTable& displayNames, int pointsPerSet, const CustomAttribute& count,
                            std::string (*countField)(char letter),
                            std::string (*pointField)(char letter, char axis, int point)) {
    using layout::Display;
    displayNames.Add(Display{"Fiducial Editor.Fiducial Set Count", layout::Int32, {}, &setCount});
    for (int set = 0; set < fiducialSets; ++set) {
        const auto letter = static_cast<char>('a' + set);
        const std::string prefix = "Fiducial Editor.Fiducial Set " + std::to_string(set + 1) + ".Fiducial ";
        displayNames.Add(Display{prefix + "Count", layout::Int32, countField(letter), &count});
        for (int point = 0; point < pointsPerSet; ++point) {
            for (const char axis : {'X', 'Y'}) {
                // For set 1, point 0 and axis Y this gives "Fiducial Editor.Fiducial Set
                // 2.Fiducial 1.Y", stored in `pointField('b', 'Y', 0)`.
                const std::string name = std::string(prefix).append(std::to_string(point + 1)).append({'.', axis});
                displayNames.Add(Display{name, layout::Double, pointField(letter, axis, point)});
            }
        }
    }
}

}  // namespace Vosk::Dodivizod::Storage
