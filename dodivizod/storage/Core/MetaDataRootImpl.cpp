#include "dodivizod/storage/Core/MetaDataRootImpl.h"

namespace Vosk::Dodivizod::Storage {

MetaDataNodeImpl& MetaDataRootImpl::NewNode(std::string name) {
    try {
        return ownedNodes_.emplace_back(std::move(name), *this);
    } catch (const std::bad_alloc&) {
        throw Failure(StatusCode::OutOfMemory, "Failed to allocate metadata node");
    }
}

MetaDataLinkImpl& MetaDataRootImpl::CreateLink(const std::string& name, MetaDataNodeImpl& source,
                                               MetaDataNodeImpl& target) {
    try {
        return ownedLinks_.emplace_back(name, source, target);
    } catch (const std::bad_alloc&) {
        throw Failure(StatusCode::OutOfMemory, "Failed to allocate metadata link");
    }
}

}  // namespace Vosk::Dodivizod::Storage
