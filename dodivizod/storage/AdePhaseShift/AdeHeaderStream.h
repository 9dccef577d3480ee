#pragma once

#include <cstdint>
#include <string>

#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

// Between a header's fields and its tagged records. A header at offset 0 has the file's id before its records. A
// record that cannot be read or written fails with `ReadFailed`, and the message names the place, such as
// "ReferenceTag101.wedge".
namespace Vosk::Dodivizod::Storage::AdePhaseShift {

/// Fills a new header from the records at `offset`, and answers the bytes that they take.
std::uint64_t ReadAdeHeader(FixedHeaderDataAttributes& header, const File& file, std::uint64_t offset);

/// The bytes of a header that will stand at `offset`.
std::string WriteAdeHeader(const FixedHeaderDataAttributes& header, std::uint64_t offset);

/// The failure of a write of those bytes that stopped after `written` of them. It names the place of the first byte
/// that did not reach the file, as a write field by field would have stopped there.
Failure AdeHeaderWriteFailure(const FixedHeaderDataAttributes& header, std::uint64_t offset, std::uint64_t written);

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
