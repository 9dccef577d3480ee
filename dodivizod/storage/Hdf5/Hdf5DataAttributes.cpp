/*
 * Works on a copy of one group's attributes, which `Values` loads once on first use.
 * `FindAttribute` and `Store` see that copy alone, and `Store` notes the names whose values differ
 * in `changed_`, from which `WriteAttributes` later writes. A property bag is a marker value under
 * the bag's name; its entries are ordinary attributes that the sorted map keeps side by side, so
 * `EntriesOf` can walk them as one stretch.
 */
#include "dodivizod/storage/Hdf5/Hdf5DataAttributes.h"

#include <algorithm>
#include <sstream>

#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"
#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/StorableValue.h"
#include "dodivizod/storage/Hdf5/StoredContext.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

bool AreSame(const AttributeValue& a, const AttributeValue& b) {
    const auto same = [&b]<class T>(const T& held) {
        const T& other = std::get<T>(b);
        if constexpr (std::is_same_v<T, UnitNumber>) {
            // The same number in another unit counts as a different value, so both the number and
            // the converter are compared.
            return held.GetValue() == other.GetValue() &&
                   held.GetUnitManager().GetConverter()->IsSameAs(*other.GetUnitManager().GetConverter());
        } else {
            return held == other;
        }
    };
    // The indices are compared first, so that `std::get` in the visitor finds the same alternative
    // in `b` and cannot throw.
    return a.index() == b.index() && std::visit(same, a);
}

void RequireStorableName(const std::string& name) {
    // The library takes names as C strings, so a zero character would cut the name short.
    if (name.empty() || name.find('\0') != std::string::npos) throw Failure(StatusCode::InvalidArgument, "name");
}

}  // namespace

Hdf5DataAttributes::Hdf5DataAttributes(ContainerFile& file, const Access& access, std::string path,
                                       MetaDataNodeImpl& metaData, std::optional<std::int32_t> groupNumber)
    : file_(file), access_(access), path_(std::move(path)), metaData_(metaData), groupNumber_(groupNumber) {}

void Hdf5DataAttributes::RemoveAttribute(Name name) {
    Perform([&] {
        if (!access_.writable) throw Failure(StatusCode::WriteFailed, "File not open for writing");
        Store(name, {});
    });
}

// Asks for no read access: in a file that is not readable, `Values` loads nothing, and the answer
// covers just what has been set since.
AttributeType Hdf5DataAttributes::FindType(Name name) { return TypeOf(FindAttribute(name)); }

AttributeValue Hdf5DataAttributes::ReadValue(Name name, AttributeType /*wanted*/) {
    access_.RequireReadable();
    return FindAttribute(name);
}

void Hdf5DataAttributes::WriteValue(Name name, const AttributeValue& value) {
    access_.RequireWritable();
    RequireStorableName(name);
    Store(name, ToStorableValue(value));
}

void Hdf5DataAttributes::ExportBag(Name name, PropertyBag& bag, bool keepExisting, bool overwrite) {
    access_.RequireReadable();
    // Asked before the bag is cleared, so that a load that fails leaves the host's bag as it was.
    // A name that is no bag still clears it, unless `keepExisting`.
    const bool isBag = FindType(name) == AttributeType::Bag;
    if (!keepExisting) bag.Clear();
    if (!isBag) return;
    for (const std::string& entry : EntriesOf(name)) {
        // For the bag "Setup", the entry "Setup.Gain" loses six characters and becomes "Gain".
        const std::string shortName = entry.substr(name.size() + 1);
        std::optional<PropertyValue> value = ToPropertyValue(values_.at(entry));
        // An entry without a counterpart among property values is passed over.
        if (value && (overwrite || !bag.HasProperty(shortName))) bag.SetValue(shortName, std::move(*value));
    }
}

void Hdf5DataAttributes::ImportBag(Name name, const PropertyBag& bag) {
    access_.RequireWritable();
    RequireStorableName(name);
    // The list of bags separates names by line ends, so such a name would come back as two bags.
    if (name.find('\n') != std::string::npos) throw Failure(StatusCode::InvalidArgument, "name");

    // Collected first, so that an entry that is refused leaves the stored bag as it was.
    AttributeMap entries;
    const std::string prefix = name + ".";
    for (const std::string& shortName : bag) {
        RequireStorableName(prefix + shortName);
        entries.emplace(prefix + shortName, ToStorableValue(ToAttributeValue(*bag.Find(shortName))));
    }
    // Former entries that the new bag lacks join with an absent value, which makes `Store` remove
    // them; `try_emplace` leaves the new values alone. With a and b stored and b and c imported, a
    // goes, b is compared and c is added.
    for (const std::string& former : EntriesOf(name)) entries.try_emplace(former);
    for (auto& [entry, value] : entries) Store(entry, std::move(value));
    Store(name, AttributeBag());
}

bool Hdf5DataAttributes::HasChanges() const {
    // After a failed load `changed_` can be empty although the host tried to write; `writeAsked_`
    // remembers that attempt.
    return !changed_.empty() || (writeAsked_ && loadOutcome_ && loadOutcome_->IsFailure());
}

void Hdf5DataAttributes::WriteAttributes() {
    const ErrorHandlerScope scope;
    // Makes sure that `loadOutcome_` has a value. A load that failed earlier is not reported again
    // by `Values`, so the next line does it, before a bag list built from an empty map could
    // replace the stored one.
    Values();
    Check(*loadOutcome_);
    if (groupNumber_) Store(names::groupNumber, *groupNumber_);
    // Has to follow the other changes and precede the loop, which writes the list like any changed
    // attribute.
    UpdateBagList();

    Handle group = file_.OpenGroupPath(path_, false);
    if (!group) {
        group = file_.OpenGroupPath(path_, true);
        if (!group) throw Failure(StatusCode::WriteFailed, "Failed to get or create storage area for attributes");
        if (metaData_.FindTarget(names::attributes) == nullptr) metaData_.SetFact(names::attributes, path_);
    }
    const Hdf5AttributeHelper stored(*group, file_);
    FirstFailure outcome;
    // A removed attribute is still in `changed_` but no longer in the map, so absence is what gets
    // passed on for it.
    for (const std::string& name : changed_) outcome.Run([&] { stored.WriteValue(name, FindAttribute(name)); });
    Check(outcome.GetStatus());
}

Hdf5DataAttributes::AttributeMap& Hdf5DataAttributes::Values() {
    // The outcome is kept even when it is a failure, so loading is tried once. The call that
    // triggers it reports the failure; later calls get the empty map.
    if (!loadOutcome_) {
        loadOutcome_ = access_.readable ? Attempt([&] { LoadAttributes(); }) : Status();
        Check(*loadOutcome_);
    }
    return values_;
}

void Hdf5DataAttributes::LoadAttributes() {
    const ErrorHandlerScope scope;
    const Handle group = file_.OpenGroupPath(path_, false);
    // A group that does not exist yet is no failure: the element simply has no attributes.
    if (!group) return;
    const Hdf5AttributeHelper stored(*group, file_);
    // Filled apart from `values_`, so that a load that fails half way leaves no partial set
    // behind.
    AttributeMap loaded;
    for (const std::string& name : stored.Names()) {
        // One that cannot be read is printed and passed over. It stays in the file.
        const Status outcome = Attempt([&] { loaded.emplace(name, stored.ReadValue(name)); });
        if (outcome.GetCode() == StatusCode::OutOfMemory) Check(outcome);
    }

    // A readable number in the file wins over the one given to the constructor, so
    // `WriteAttributes` does not replace it.
    if (const auto number = loaded.find(names::groupNumber); groupNumber_ && number != loaded.end()) {
        groupNumber_ = ValueAs<std::int32_t>(number->second).value_or(*groupNumber_);
    }
    if (const auto list = loaded.find(names::propertyBagList); list != loaded.end()) {
        std::istringstream lines(ValueAs<std::string>(list->second).value_or(""));
        for (std::string bagName; std::getline(lines, bagName);) {
            // The marker replaces an attribute of the same name. It also lets a bag without
            // entries exist.
            if (!bagName.empty()) loaded.insert_or_assign(bagName, AttributeBag());
        }
    }
    values_ = std::move(loaded);
}

AttributeValue Hdf5DataAttributes::FindAttribute(Name name) {
    const auto found = Values().find(name);
    return found != values_.end() ? found->second : AttributeValue();
}

void Hdf5DataAttributes::Store(Name name, AttributeValue value) {
    // Set before the lookup, which may be the first use and fail to load; `HasChanges` depends on
    // this order.
    writeAsked_ = true;
    // Storing an equal value, or removing what is not there, ends here and causes no write.
    if (AreSame(FindAttribute(name), value)) return;
    changed_.insert(name);
    if (TypeOf(value) == AttributeType::None) {
        values_.erase(name);
    } else {
        values_.insert_or_assign(name, std::move(value));
    }
}

std::vector<std::string> Hdf5DataAttributes::EntriesOf(Name bagName) {
    // The items of a Volantrix signal have names that begin like the entries of these two bags, and so have the
    // attributes that hold their data contexts.
    const bool sharesPrefixWithItems = std::ranges::count(names::signalMeasurements, bagName) > 0;
    const std::string prefix = bagName + ".";
    std::vector<std::string> entries;
    // The point in the prefix keeps out neighbours: for "Setup", the name "Setup 2" does not
    // match, while "Setup.Gain" does.
    for (auto entry = Values().lower_bound(prefix); entry != values_.end() && entry->first.starts_with(prefix);
         ++entry) {
        if (!sharesPrefixWithItems || !StoredContext::IsItemKey(entry->first)) entries.push_back(entry->first);
    }
    return entries;
}

void Hdf5DataAttributes::UpdateBagList() {
    std::string list;
    for (const auto& [name, value] : values_) {
        // Bags A and B give "A\nB\n", which `LoadAttributes` takes apart line by line. Without
        // bags, absence is stored and the attribute goes.
        if (TypeOf(value) == AttributeType::Bag) list += name + '\n';
    }
    Store(names::propertyBagList, list.empty() ? AttributeValue() : AttributeValue(list));
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
