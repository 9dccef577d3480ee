// How the host's getters, setters and property bags reach a fixed header: through aliases and custom attributes.

#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitMatching.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

namespace Vosk::Dodivizod::Storage {
namespace {

bool IsAbsent(const AttributeValue& value) { return TypeOf(value) == AttributeType::None; }

bool SameKind(AttributeType a, AttributeType b) { return a == b || (IsNumeric(a) && IsNumeric(b)); }

/// The headers hold narrow text only.
AttributeValue Narrowed(const AttributeValue& value) {
    const auto* const wide = std::get_if<std::wstring>(&value);
    return wide != nullptr ? ToNarrowString(*wide) : value;
}

bool Equal(const AttributeValue& a, const AttributeValue& b) {
    const auto compare = [&]<class T>(const T& held) {
        const T* const other = std::get_if<T>(&b);
        if constexpr (std::is_same_v<T, UnitNumber>) {
            const UnitConverter* const unit = other != nullptr ? other->GetUnitManager().GetConverter() : nullptr;
            return unit != nullptr && held.GetValue() == other->GetValue() &&
                   held.GetUnitManager().ConversionNeeded(*unit) == UnitManager::Same;
        } else if constexpr (std::is_same_v<T, TimeStampRecord>) {
            return other != nullptr && held.time == other->time;  // The rest depends on where it is read.
        } else {
            return other != nullptr && held == *other;
        }
    };
    return std::visit(compare, a);
}

}  // namespace

using Attributes = FixedHeaderDataAttributes;

const HeaderFieldInfo* Attributes::FindField(std::string_view name) const {
    const HeaderFieldInfo* const field = tables_->fields.Find(name);
    return field != nullptr && !field->Has(HeaderFieldInfo::Hidden) ? field : tables_->displayNames.Find(name);
}

AttributeType Attributes::FindType(Name name) {
    RequireNotLockedOut();
    const HeaderFieldInfo* const entry = FindField(name);
    return entry != nullptr ? entry->type : AttributeType::None;
}

AttributeValue Attributes::ReadValue(Name name, AttributeType wanted) {
    RequireNotLockedOut();
    if (wanted != AttributeType::WideString) return Show(name, wanted);
    const std::optional<std::string> text = ValueAs<std::string>(Show(name, AttributeType::String));
    return text ? ToWideString(*text) : AttributeValue();
}

AttributeValue Attributes::Show(std::string_view name, AttributeType wanted) const {
    const HeaderFieldInfo* const entry = FindField(name);
    if (entry == nullptr) return {};
    if (entry->IsCustom()) {
        if (SameKind(entry->type, wanted)) {
            AttributeValue value = entry->custom->get(*this, entry->aliasName);
            return ValueAs<std::string>(value) == "" ? AttributeValue() : value;
        }
        return IsNumeric(wanted) && entry->custom->numberIsField ? GetField(entry->aliasName) : AttributeValue();
    }
    if (!entry->IsAlias()) return image_.Read(*entry);

    AttributeValue target = GetField(entry->aliasName);
    if (wanted == AttributeType::NumberWithUnit && IsNumeric(TypeOf(target)))
        return UnitNumber(*ValueAs<double>(target));
    return target;
}

void Attributes::FillUnitNumber(Name name, UnitNumber& number) {
    RequireNotLockedOut();
    const std::optional<UnitNumber> shown = ValueAs<UnitNumber>(Show(name, AttributeType::NumberWithUnit));
    if (!shown) return;
    if (FindField(name)->IsAlias()) return number.SetValue(shown->GetValue());

    // The caller's number keeps its own unit where it can.
    const UnitConverter& converter = *shown->GetUnitManager().GetConverter();
    const UnitManager& requested = number.GetUnitManager();
    if (requested.GetType() == converter.GetCategory() && requested.IsUnitValid(converter.GetUnit())) {
        number.SetValue(shown->GetValue(), converter.GetUnit());
    } else {
        number = *shown;
    }
}

void Attributes::WriteValue(Name name, const AttributeValue& value) {
    RequireSettable();
    Assign(name, value);
}

void Attributes::Assign(std::string_view name, const AttributeValue& value) {
    const HeaderFieldInfo* const entry = FindField(name);
    if (entry == nullptr) return;
    AttributeValue given = entry->type == AttributeType::String ? Narrowed(value) : value;
    // Whatever type carries a number, the field takes the number, and a date takes a number as its seconds, as a
    // date field does.
    const HeaderFieldInfo* const stored = entry->IsAlias() ? FindStoredField(entry->aliasName) : entry;
    const AttributeType type = stored != nullptr ? stored->type : entry->type;
    // A number with a unit enters a numeric field in the field's own unit, as the field's display name takes it. Where
    // no display name gives that unit, any number stored would be the bare number under another unit, so none is.
    const auto* const number = std::get_if<UnitNumber>(&given);
    if (number != nullptr && (IsNumeric(type) || type == AttributeType::TimeStamp)) {
        const std::optional<Unit> unit = FieldUnit(entry->IsCustom() || entry->IsAlias() ? entry->aliasName : name);
        if (HasUnit(*number) && !unit) return;
        given = unit ? NumberIn(*number, *unit) : number->GetValue();
    }
    if (entry->IsCustom() && type == AttributeType::TimeStamp && IsNumeric(TypeOf(given))) {
        const std::optional<std::int64_t> seconds = ValueAs<std::int64_t>(given);
        if (!seconds) throw DoesNotFit(name, FormatShortest(*ValueAs<double>(given)));
        given = TimeStampRecord{*seconds};
    }
    if (entry->IsCustom()) {
        if (entry->custom->set != nullptr && SameKind(entry->type, TypeOf(given)))
            entry->custom->set(*this, entry->aliasName, given);
    } else if (entry->IsAlias()) {
        Set(entry->aliasName, given);
    } else {
        Set(name, given);
    }
}

std::optional<Unit> Attributes::FieldUnit(std::string_view field) const {
    for (const auto& [name, entry] : tables_->displayNames) {
        if (entry.type != AttributeType::NumberWithUnit || !entry.IsCustom() || entry.aliasName != field) continue;
        const std::optional<UnitNumber> shown = ValueAs<UnitNumber>(entry.custom->get(*this, field));
        const UnitConverter* const converter = shown ? shown->GetUnitManager().GetConverter() : nullptr;
        if (converter != nullptr) return converter->GetUnit();
    }
    return std::nullopt;
}

void Attributes::ExportBag(Name /*name*/, PropertyBag& bag, bool keepExisting, bool overwrite) {
    RequireNotLockedOut();
    if (!keepExisting) bag.Clear();
    for (const FieldTable* table : {&tables_->displayNames, &tables_->fields}) {
        for (const auto& [name, entry] : *table) {
            if (!overwrite && bag.HasProperty(name)) continue;
            const AttributeValue shown = Show(name, entry.type);
            AttributeValue value = ConvertValue(shown, entry.type);
            // A date that the header does not give, or a number that has no value in its type, stays out of the bag
            // rather than be made up.
            const bool keepsOut = entry.type == AttributeType::NumberWithUnit ||
                                  entry.type == AttributeType::TimeStamp || LacksValueAs(shown, entry.type);
            if (IsAbsent(value) && entry.IsCustom() && !keepsOut) value = MakeValue(entry.type);
            if (std::optional<PropertyValue> property = ToPropertyValue(value))
                bag.SetValue(name, std::move(*property));
        }
    }
}

void Attributes::ImportBag(Name /*name*/, const PropertyBag& bag) {
    RequireSettable();
    // All or nothing: a value that is refused, such as one that would reshape a stored block, undoes the others.
    ChangeAllOrNothing([&] {
        for (const FieldTable* table : {&tables_->fields, &tables_->displayNames}) {
            for (const std::string& name : bag) {
                const HeaderFieldInfo* const entry = table->Find(name);
                if (entry == nullptr || !TakesFromBag(name, *entry)) continue;
                // Display texts are coarser than their fields, so setting one that is shown already could change them.
                if (table == &tables_->displayNames && AlreadyShows(name, *entry, bag)) continue;
                Assign(name, ToAttributeValue(*bag.Find(name)));
            }
        }
    });
}

void Attributes::ChangeAllOrNothing(const std::function<void()>& change) {
    const HeaderImage image = image_;
    const bool changed = changed_;
    const auto setFields = setFields_;
    try {
        change();
    } catch (...) {
        image_ = image;
        changed_ = changed;
        setFields_ = setFields;
        RefreshConverters();
        throw;
    }
}

bool Attributes::TakesFromBag(const std::string& name, const HeaderFieldInfo& entry) const {
    if (IsLocked(name) || setFields_.contains(name) || setFields_.contains(entry.aliasName)) return false;
    const HeaderFieldInfo* const stored = entry.IsAlias() ? FindField(entry.aliasName) : &entry;
    return stored != nullptr && !stored->Has(HeaderFieldInfo::Protected);
}

bool Attributes::AlreadyShows(const std::string& name, const HeaderFieldInfo& entry, const PropertyBag& bag) const {
    const AttributeValue shown = ConvertValue(Show(name, entry.type), entry.type);
    // A bag may hold a date beside the text of another header that gives none; the text is the better witness.
    if (IsAbsent(shown) && entry.type == AttributeType::TimeStamp) return bag.HasProperty(entry.aliasName);
    return Equal(IsAbsent(shown) ? MakeValue(entry.type) : shown, Narrowed(ToAttributeValue(*bag.Find(name))));
}

void Attributes::SetAttributes(const PropertyBag* bag) {
    Perform([&] {
        if (bag == nullptr) throw Failure(StatusCode::NullArgument, "value");
        RequireNotLockedOut();
        for (const auto& [name, field] : tables_->alternate) {
            if (const PropertyValue* const value = bag->Find(name)) Put(name, ToAttributeValue(*value));
        }
        RefreshConverters();
    });
}

void Attributes::RemoveAttribute(Name /*name*/) {
    Perform([&] {
        if (!access_.writable) throw Failure(StatusCode::WriteFailed, "File not open for writing");
    });
}

}  // namespace Vosk::Dodivizod::Storage
