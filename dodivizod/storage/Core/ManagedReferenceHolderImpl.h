#pragma once

#include <cstdint>

#include "dodivizod/storage/Core/Host.h"

namespace Vosk::Dodivizod::Storage {

/// Holds the host's reference word for every object that the module hands out.
class ManagedReferenceHolderImpl : public virtual ManagedReferenceHolder {
public:
    ManagedReferenceHolderImpl() = default;
    // The host knows these objects by their addresses.
    ManagedReferenceHolderImpl(const ManagedReferenceHolderImpl&) = delete;
    ManagedReferenceHolderImpl& operator=(const ManagedReferenceHolderImpl&) = delete;

    std::uint64_t GetManagedReference() final { return reference_; }
    void SetManagedReference(std::uint64_t reference) final { reference_ = reference; }

private:
    std::uint64_t reference_ = 0;
};

}  // namespace Vosk::Dodivizod::Storage
