#pragma once

#include <cstdint>

namespace Vosk::Dodivizod::Analysis {

/// The base of every storage interface: one word that the host may keep on each object, for instance
/// to find its own wrapper again. The storage module never interprets it.
///
/// These rules hold for all the interfaces that derive from it:
/// - An operation first resets its object's status to success and replaces it when it fails; it then
///   answers null, 0, false or an empty value. So read `GetStatus` right after the operation whose
///   outcome you want. `GetStatus` itself and the two operations below leave the status alone.
/// - Failures are statuses. The one exception is `std::invalid_argument`, thrown for a matrix or a
///   number with a unit manager that holds no converter.
/// - An object is used by one thread at a time.
class ManagedReferenceHolder {
public:
    virtual ~ManagedReferenceHolder();

    /// The word last stored; 0 at first.
    virtual std::uint64_t GetManagedReference() = 0;
    virtual void SetManagedReference(std::uint64_t reference) = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
