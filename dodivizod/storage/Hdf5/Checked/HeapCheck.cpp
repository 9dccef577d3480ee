/*
 * Verifies the heap references in stored values by reading them as raw bytes first. The
 * constructor registers a conversion from variable-length data to an opaque type that keeps the
 * bytes. `RequireSound` derives a type with just the references, reads them through it and has
 * `AreSound` compare each with the heap object it names. If that fails, it flushes the file and
 * tries once more before it throws.
 */
#include "dodivizod/storage/Hdf5/Checked/HeapCheck.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "dodivizod/storage/Hdf5/Checked/TypeChecks.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr StatusCode failed = StatusCode::ReadFailed;
constexpr const char* referenceTag = "Vosk heap reference";

// A reference is the number of elements, the address of a collection, and an index in that.
constexpr std::size_t countSize = 4;
constexpr std::size_t indexSize = 4;

/// The conversion from a text or list to its reference, which leaves the bytes as they are.
herr_t KeepReference(hid_t source, hid_t target, H5T_cdata_t* conversion, std::size_t /*count*/, std::size_t /*stride*/,
                     std::size_t /*backgroundStride*/, void* /*values*/, void* /*background*/,
                     hid_t /*transferList*/) noexcept {
    // The other commands have nothing to do: the bytes are already what the caller wants.
    if (conversion->command != H5T_CONV_INIT) return 0;
    conversion->need_bkg = H5T_BKG_NO;
    const LibraryText tag(H5Tget_tag(target), H5free_memory);
    // The conversion is registered for whole type classes, so the library may offer it any opaque
    // target. The tag and the equal size admit the reference type alone; -1 turns down the rest.
    return tag && std::string_view(tag.get()) == referenceTag && H5Tget_size(source) == H5Tget_size(target) ? 0 : -1;
}

/// Whether a value of the type holds references at all. To the library's interface, a variable-length string is of
/// the string class.
bool HoldsReferences(hid_t memoryType) {
    return Call(failed, H5Tdetect_class, memoryType, H5T_VLEN) > 0 ||
           Call(failed, H5Tdetect_class, memoryType, H5T_STRING) > 0;
}

HeapCollections::Encoding EncodingOf(hid_t file) {
    const Handle list(Call(failed, H5Fget_create_plist, file));
    HeapCollections::Encoding encoding;
    hsize_t userBlockSize = 0;
    Call(failed, H5Pget_sizes, *list, &encoding.addressSize, &encoding.lengthSize);
    Call(failed, H5Pget_userblock, *list, &userBlockSize);
    // Addresses in the file count from the end of the user block. With a block of 512 bytes,
    // address 0 is byte 512.
    encoding.baseAddress = userBlockSize;
    return encoding;
}

}  // namespace

// `encoding_` has to be set before `collections_` and `referenceType_`, which depend on it. The
// file's identifier in the name keeps the conversions of several open files apart.
HeapCheck::HeapCheck(hid_t file, const Staging::StagedFile& bytes)
    : file_(file),
      encoding_(EncodingOf(file)),
      collections_(bytes, encoding_),
      referenceType_(Call(failed, H5Tcreate, H5T_OPAQUE, ReferenceSize())),
      conversionName_("heap " + std::to_string(file)) {
    Call(failed, H5Tset_tag, *referenceType_, referenceTag);
    const Handle anyList(Call(failed, H5Tvlen_create, H5T_STD_U8LE));
    // A soft conversion goes by type class, so this one list type stands for lists of any element
    // and for variable-length strings.
    Call(failed, H5Tregister, H5T_PERS_SOFT, conversionName_.c_str(), *anyList, *referenceType_, KeepReference);
}

HeapCheck::~HeapCheck() {
    const ErrorHandlerScope scope;
    // The invalid identifiers match any type, and the name limits this to the one conversion. A
    // destructor cannot report failure, so the result is dropped.
    H5Tunregister(H5T_PERS_SOFT, conversionName_.c_str(), H5I_INVALID_HID, H5I_INVALID_HID, KeepReference);
}

void HeapCheck::RequireSound(hid_t memoryType, hid_t storedType, std::uint64_t count, const Read& read) {
    if (!HoldsReferences(memoryType)) return;
    const auto& [type, elementSizes] = references_.Find(memoryType, storedType, [&] {
        References made;
        made.type = MakeReferencesType(memoryType, storedType, made.elementSizes);
        return made;
    });
    if (!type) return;
    // Three converter records with three references of 16 bytes each need 3 * 3 * 16 = 144 bytes.
    std::vector<std::byte> references(count * elementSizes.size() * ReferenceSize());
    read(*type, references.data());
    if (AreSound(references, elementSizes)) return;

    // What was written a moment ago may still be in the library's cache.
    Call(failed, H5Fflush, file_, H5F_SCOPE_LOCAL);
    // The collections read so far may predate the flush and would fail the second check as well.
    collections_.Forget();
    if (!AreSound(references, elementSizes)) throw Failure(failed, "A stored text or list is damaged");
}

Handle HeapCheck::MakeReferencesType(hid_t memoryType, hid_t storedType, std::vector<std::size_t>& elementSizes) const {
    const H5T_class_t typeClass = Call(failed, H5Tget_class, memoryType);
    if (typeClass == H5T_STRING || typeClass == H5T_VLEN) {
        // The size comes from the stored type, because the heap holds the elements as stored: 1
        // for a text, 8 for a list of doubles.
        elementSizes.push_back(Call(failed, H5Tget_size, *Handle(Call(failed, H5Tget_super, storedType))));
        return Handle(Call(failed, H5Tcopy, *referenceType_));
    }
    if (typeClass != H5T_COMPOUND) return {};

    // Members are matched by name. Each one in memory must also exist in the stored type, or `at`
    // throws.
    const std::map<std::string, Handle> stored = MembersOf(storedType);
    Handle record;
    std::size_t size = 0;
    for (const auto& [name, member] : MembersOf(memoryType)) {
        const Handle references = MakeReferencesType(*member, *stored.at(name), elementSizes);
        if (!references) continue;
        // `size` grows while `offset` gets its old value. For a converter record the references
        // land at 0, 16 and 32, in the same order as their entries in `elementSizes`.
        const std::size_t offset = std::exchange(size, size + Call(failed, H5Tget_size, *references));
        // Created with the first reference, since the library allows no compound of size zero;
        // without references the result stays empty.
        if (!record) record = Handle(Call(failed, H5Tcreate, H5T_COMPOUND, size));
        Call(failed, H5Tset_size, *record, size);
        Call(failed, H5Tinsert, *record, name.c_str(), offset, *references);
    }
    return record;
}

bool HeapCheck::AreSound(std::span<const std::byte> references, const std::vector<std::size_t>& elementSizes) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> objects;
    for (std::size_t i = 0; i * ReferenceSize() < references.size(); ++i) {
        const std::span<const std::byte> reference = references.subspan(i * ReferenceSize(), ReferenceSize());
        // The sizes repeat with each value, hence the remainder. A list of five doubles must refer
        // to an object of 5 * 8 = 40 bytes.
        const std::uint64_t size = DecodeNumber(reference.first(countSize)) * elementSizes[i % elementSizes.size()];
        const std::uint64_t collection = DecodeNumber(reference.subspan(countSize, encoding_.addressSize));
        const std::uint64_t index = DecodeNumber(reference.last(indexSize));
        if (collection == 0) continue;  // A null text or an empty list.
        if (collections_.ObjectSize(collection, index) != size) return false;
        objects.emplace_back(collection, index);
    }
    // Rewriting the values would free a shared object twice.
    std::ranges::sort(objects);
    // After sorting, two references to the same object stand side by side.
    return std::ranges::adjacent_find(objects) == objects.end();
}

// With addresses of 8 bytes this is 4 + 8 + 4 = 16.
std::size_t HeapCheck::ReferenceSize() const { return countSize + encoding_.addressSize + indexSize; }

}  // namespace Vosk::Dodivizod::Storage::Hdf5
