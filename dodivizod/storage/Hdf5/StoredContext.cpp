/*
 * Reads and writes a window, a lateral resolution and a bag of attributes under keys made from an
 * item's name. The constructor settles the prefix of these keys, and reading and writing share it,
 * so both find the same attributes. Nothing is cached: each call goes to the attributes it was
 * given, which must outlive this object.
 */
#include "dodivizod/storage/Hdf5/StoredContext.h"

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/Hdf5/ContainerNames.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

StoredContext::StoredContext(DataAttributesBase& attributes, std::string_view itemName)
    : attributes_(attributes), prefix_(TrimWhitespace(itemName)) {
    // " Left " becomes the prefix "Left ". A blank name leaves it empty, so the keys are the bare
    // ones of the owner.
    if (!prefix_.empty()) prefix_ += ' ';
}

bool StoredContext::IsItemKey(std::string_view name) {
    const std::string blank = " ";
    // The blank in front tells an item's keys from the owner's bare ones. The entries of a bag
    // have more text after a point, so they are searched for inside the name and not at its end.
    return name.ends_with(blank + names::contextWindow) || name.ends_with(blank + names::contextResolution) ||
           name.ends_with(blank + names::contextAttributes) ||
           name.find(blank + names::contextAttributes + ".") != std::string_view::npos;
}

std::optional<Window2D> StoredContext::ReadWindow() const {
    return ValueAs<Window2D>(attributes_.ReadValue(MakeItemKey(names::contextWindow), AttributeType::Window));
}

void StoredContext::ReadOtherParts(UnitNumber* lateralResolution, PropertyBag* dataAttributes, bool keepExisting,
                                   bool overwrite) const {
    if (dataAttributes != nullptr) {
        attributes_.ExportBag(MakeItemKey(names::contextAttributes), *dataAttributes, keepExisting, overwrite);
    }
    if (lateralResolution == nullptr) return;
    const std::string key = MakeItemKey(names::contextResolution);
    // An attribute of another type is treated like a missing one and gives the unknown resolution.
    if (attributes_.FindType(key) == AttributeType::NumberWithUnit) {
        attributes_.FillUnitNumber(key, *lateralResolution);
    } else {
        SetUnknownResolution(*lateralResolution);
    }
}

void StoredContext::Write(const Window2D* window, const UnitNumber* lateralResolution,
                          const PropertyBag* dataAttributes) const {
    // A null part leaves what is already stored under its key. The parts are written in turn, so a
    // failure in a later one does not undo the earlier ones.
    if (window != nullptr) attributes_.WriteValue(MakeItemKey(names::contextWindow), *window);
    if (lateralResolution != nullptr) attributes_.WriteValue(MakeItemKey(names::contextResolution), *lateralResolution);
    if (dataAttributes != nullptr) attributes_.ImportBag(MakeItemKey(names::contextAttributes), *dataAttributes);
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
