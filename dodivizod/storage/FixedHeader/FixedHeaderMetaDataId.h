#pragma once

#include <cstdint>
#include <string>

#include "dodivizod/storage/Core/MetaDataNodeImpl.h"
#include "dodivizod/storage/Core/Names.h"
#include "dodivizod/storage/Core/Strings.h"

namespace Vosk::Dodivizod::Storage {

/// The typed facts of a header or data item in a fixed-header file: a view of its node. A number that is
/// absent or unreadable is 0.
class FixedHeaderMetaDataId {
public:
    explicit FixedHeaderMetaDataId(MetaDataNodeImpl& node) : node_(node) {}

    std::uint64_t GetDataOffset() const { return GetNumber(names::dataOffset); }
    std::uint64_t GetFileDataSize() const { return GetNumber(names::fileDataSize); }

    void SetDataOffset(std::uint64_t offset) { node_.SetFact(names::dataOffset, std::to_string(offset)); }
    void SetFileDataSize(std::uint64_t size) { node_.SetFact(names::fileDataSize, std::to_string(size)); }
    void SetMemoryDataSize(std::uint64_t size) { node_.SetFact(names::memoryDataSize, std::to_string(size)); }
    void SetDataType(ElementDataType type) { node_.SetFact(names::dataType, DataElement::ToString(type)); }
    void SetGroupNumber(std::int32_t group) {
        if (group < 0) throw Failure(StatusCode::InvalidArgument, "value");
        node_.SetFact(names::groupNumber, std::to_string(group));
    }

private:
    std::uint64_t GetNumber(const char* key) const {
        return ParseLeadingNumber<std::uint64_t>(node_.Fact(key)).value_or(0);
    }

    MetaDataNodeImpl& node_;
};

}  // namespace Vosk::Dodivizod::Storage
