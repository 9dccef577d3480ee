/*
 * Decides whether values of one datatype survive being read as another, by comparing class, size,
 * sign and members. `CanHold` picks the test by the target's class and comes back to itself for
 * the members of records and the elements of variable-length sequences. The relation has a
 * direction, so asking whether two types are equivalent takes both orders.
 */
#include "dodivizod/storage/Hdf5/Checked/TypeChecks.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr StatusCode failed = StatusCode::ReadFailed;

H5T_class_t ClassOf(hid_t type) { return Call(failed, H5Tget_class, type); }
std::size_t SizeOf(hid_t type) { return Call(failed, H5Tget_size, type); }
bool IsSigned(hid_t integer) { return Call(failed, H5Tget_sign, integer) != H5T_SGN_NONE; }

/// The bits of the largest whole number below which none is missing.
std::size_t MagnitudeBits(hid_t number) {
    // The sign takes one bit: a signed 32-bit integer gives 31, a float 24 and a double 53. So a
    // double holds that integer and a float does not, while 64-bit integers fit neither.
    if (ClassOf(number) == H5T_INTEGER) return Call(failed, H5Tget_precision, number) - (IsSigned(number) ? 1 : 0);
    return SizeOf(number) == sizeof(float) ? std::numeric_limits<float>::digits : std::numeric_limits<double>::digits;
}

bool CanHoldNumber(hid_t target, hid_t source) {
    // `IsNumberType` has to come first, since `MagnitudeBits` takes whatever is not an integer for
    // a float or a double, and relies on a precision above zero.
    if (!IsNumberType(target) || !IsNumberType(source) || MagnitudeBits(target) < MagnitudeBits(source)) return false;
    if (ClassOf(target) == H5T_FLOAT) return true;
    // Enough bits are not enough for an unsigned target: 32 unsigned bits exceed the 15 of a
    // signed 16-bit source, but negative values would be lost.
    return ClassOf(source) == H5T_INTEGER && (IsSigned(target) || !IsSigned(source));
}

bool CanHoldRecord(hid_t target, hid_t source) {
    const std::map<std::string, Handle> stored = MembersOf(source);
    // Members that only the source has do not matter. One that the target expects and the source
    // lacks makes the answer false.
    return std::ranges::all_of(MembersOf(target), [&](const auto& member) {
        const auto found = stored.find(member.first);
        return found != stored.end() && CanHold(*member.second, *found->second);
    });
}

}  // namespace

bool AreEqual(hid_t a, hid_t b) { return Call(failed, H5Tequal, a, b) > 0; }

std::optional<H5T_cset_t> CharacterSetOf(hid_t type) {
    if (Call(failed, H5Tis_variable_str, type) == 0) return std::nullopt;
    return Call(failed, H5Tget_cset, type);
}

std::map<std::string, Handle> MembersOf(hid_t compound) {
    std::map<std::string, Handle> members;
    const auto count = static_cast<unsigned>(Call(failed, H5Tget_nmembers, compound));
    const std::size_t size = SizeOf(compound);
    for (unsigned i = 0; i < count; ++i) {
        const LibraryText name(H5Tget_member_name(compound, i), H5free_memory);
        Handle type(Call(failed, H5Tget_member_type, compound, i));
        // In a record of 16 bytes, a member of 8 bytes at offset 12 would end at 20, so it is left
        // out and counts as lacking.
        const std::size_t end = Call(failed, H5Tget_member_offset, compound, i) + SizeOf(*type);
        if (name && end <= size) members.emplace(name.get(), std::move(type));
    }
    return members;
}

bool IsNumberType(hid_t type) {
    if (ClassOf(type) != H5T_INTEGER) {
        // The library's type names stand for identifiers that exist only at run time, so the array
        // cannot be `constexpr`.
        const std::array floats = {H5T_IEEE_F64LE, H5T_IEEE_F32LE, H5T_IEEE_F64BE, H5T_IEEE_F32BE};
        return std::ranges::any_of(floats, [&](hid_t known) { return AreEqual(type, known); });
    }
    const std::size_t precision = Call(failed, H5Tget_precision, type);
    const auto offset = static_cast<std::size_t>(Call(failed, H5Tget_offset, type));
    // The bits in use must lie within the integer's own bytes: 32 bits at offset 8 would need 40,
    // more than four bytes have.
    return SizeOf(type) <= sizeof(std::uint64_t) && precision > 0 && offset + precision <= 8 * SizeOf(type);
}

bool CanHold(hid_t target, hid_t source) {
    switch (ClassOf(target)) {
        case H5T_INTEGER:
        case H5T_FLOAT: return CanHoldNumber(target, source);
        // Both must be variable-length strings. Their character sets are not compared.
        case H5T_STRING: return CharacterSetOf(target) && CharacterSetOf(source);
        case H5T_COMPOUND: return ClassOf(source) == H5T_COMPOUND && CanHoldRecord(target, source);
        case H5T_VLEN:
            return ClassOf(source) == H5T_VLEN &&
                   CanHold(*Handle(Call(failed, H5Tget_super, target)), *Handle(Call(failed, H5Tget_super, source)));
        default: return false;
    }
}

void RequireExpectedType(bool typeFits) {
    if (!typeFits) throw Failure(StatusCode::ReadFailed, "Data stored in the file is not the expected data type");
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
