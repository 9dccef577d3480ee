#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dodivizod/storage/Hdf5/Checked/HeapCollections.h"
#include "dodivizod/storage/Hdf5/Checked/Library.h"
#include "dodivizod/storage/Hdf5/Checked/TypeChecks.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Checks the texts and lists of a stored value before the library reads them.
///
/// The value holds references into the global heap, which the library follows blindly: one wrong byte in a length
/// or an index makes it overrun a buffer, one in the heap can make it loop for ever. So the value is first read with
/// its references as they are stored, through a conversion that is registered while the file is open. The
/// `ContainerFile` owns it, and ends it before the file.
class HeapCheck {
public:
    /// Reads all values with the memory type that it is given.
    using Read = std::function<void(hid_t memoryType, void* values)>;

    HeapCheck(hid_t file, const Staging::StagedFile& bytes);
    ~HeapCheck();
    HeapCheck(const HeapCheck&) = delete;
    HeapCheck& operator=(const HeapCheck&) = delete;

    /// Fails with `ReadFailed` unless `count` values can safely be read with `memoryType`, which can hold them.
    void RequireSound(hid_t memoryType, hid_t storedType, std::uint64_t count, const Read& read);

private:
    /// The type that keeps of a value only its references, and for each of those the size of the elements. No type
    /// when the value holds no references.
    struct References {
        Handle type;
        std::vector<std::size_t> elementSizes;
    };

    Handle MakeReferencesType(hid_t memoryType, hid_t storedType, std::vector<std::size_t>& elementSizes) const;
    bool AreSound(std::span<const std::byte> references, const std::vector<std::size_t>& elementSizes);
    std::size_t ReferenceSize() const;

    hid_t file_;
    HeapCollections::Encoding encoding_;
    HeapCollections collections_;
    Handle referenceType_;
    std::string conversionName_;
    TypeMemo<References> references_;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
