#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage {

/// The text under which files store a unit category; empty for a number that is none.
std::string UnitCategoryToName(int category);
/// The inverse, in any letter case; `FixedUnitCat` for a text that names no category.
UnitConverter::UnitCategory UnitCategoryFromName(std::string_view name);

/// A unit converter in the form in which files store it.
struct UnitConverterRecord {
    std::string categoryName;
    std::string baseUnitName;
    std::vector<double> parameters;

    void Set(const UnitConverter& converter);
    /// Never null, whatever the texts are.
    std::unique_ptr<UnitConverter> MakeUnitConverter() const;

    bool operator==(const UnitConverterRecord&) const = default;
};

}  // namespace Vosk::Dodivizod::Storage
