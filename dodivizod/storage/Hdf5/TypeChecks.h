#pragma once

#include <map>
#include <optional>
#include <string>

#include "dodivizod/storage/Hdf5/Library.h"

// Questions about stored datatypes. The library converts between almost any two: it clamps and truncates numbers and
// passes over the members that a record lacks, all without a word. So nothing is read before they have been asked.
namespace Vosk::Dodivizod::Storage::Hdf5 {

bool AreEqual(hid_t a, hid_t b);

/// Of a variable-length string; nothing for any other type.
std::optional<H5T_cset_t> CharacterSetOf(hid_t type);

/// The types of a record's members by their names, without any member that lies outside the record.
std::map<std::string, Handle> MembersOf(hid_t compound);

/// An integer of up to eight bytes, or an IEEE float or double, in either byte order.
bool IsNumberType(hid_t type);

/// Whether every value of the type `source` arrives unchanged, and complete, in the type `target`.
bool CanHold(hid_t target, hid_t source);

inline bool HoldSameValues(hid_t a, hid_t b) { return CanHold(a, b) && CanHold(b, a); }

/// Fails with `ReadFailed` unless `typeFits`.
void RequireExpectedType(bool typeFits);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
