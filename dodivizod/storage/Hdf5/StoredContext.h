#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dodivizod/storage/Core/DataAttributesBase.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// The data context of a file, an element or an item: a view of the three attributes that hold it.
class StoredContext {
public:
    /// A blank `itemName` stands for the owner of `attributes` itself.
    StoredContext(DataAttributesBase& attributes, std::string_view itemName);

    /// Whether an attribute of that name is part of an item's context.
    static bool IsItemKey(std::string_view name);

    std::optional<Window2D> ReadWindow() const;
    /// Null parts are skipped. A resolution that is not stored is the unknown one.
    void ReadOtherParts(UnitNumber* lateralResolution, PropertyBag* dataAttributes, bool keepExisting,
                        bool overwrite) const;
    /// Null parts are skipped.
    void Write(const Window2D* window, const UnitNumber* lateralResolution, const PropertyBag* dataAttributes) const;

private:
    std::string MakeItemKey(const char* key) const { return prefix_ + key; }

    DataAttributesBase& attributes_;
    std::string prefix_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
