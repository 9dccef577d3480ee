/*
 * Turns group and measurement numbers into name prefixes, and copies attribute groups to and from
 * property bags under them.
 */
#include "dodivizod/storage/Hdf5/Hdf5VolantrixSignalElement.h"

#include <array>

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

// The index is unsigned, so one upper bound check before the access covers every bad value.
template <class Texts>
std::string PrefixAt(const Texts& prefixes, std::uint32_t index) {
    if (index >= prefixes.size()) throw Failure(StatusCode::InvalidArgument, "prefix");
    return prefixes[index];
}

// Groups 0 and 1 are fixed names; groups 2 and 3 are measurements 0 and 1.
std::string MakeMeasurementPrefix(std::uint32_t group) {
    return PrefixAt(std::array{"System", "Volantrix", names::signalMeasurements[0], names::signalMeasurements[1]},
                    group);
}

}  // namespace

// A bad group throws while the prefix is made, before ExportBag can touch the bag.
void Hdf5VolantrixSignalElement::GetGroupAttributes(std::uint32_t group, PropertyBag& bag, bool keepExisting,
                                                    bool overwrite) {
    Perform([&] { Attributes().ExportBag(MakeMeasurementPrefix(group), bag, keepExisting, overwrite); });
}

void Hdf5VolantrixSignalElement::SetGroupAttributes(std::uint32_t group, const PropertyBag& bag) {
    Perform([&] { Attributes().ImportBag(MakeMeasurementPrefix(group), bag); });
}

std::string Hdf5VolantrixSignalElement::MakeMeasurementItemName(std::uint32_t index, const char* item) {
    return PrefixAt(names::signalMeasurements, index) + "." + item;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
