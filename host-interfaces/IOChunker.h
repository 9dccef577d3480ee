#pragma once

#include <cstdint>
#include <string>

#include "host-interfaces/ManagedReferenceHolder.h"
#include "host-interfaces/Status.h"

namespace Vosk::Dodivizod::Analysis {

/// Moves a raw item in pieces whose sizes the host chooses. The host implements and owns it; an element
/// calls it on the host's thread, during one `ReadData` or `WriteData`.
///
/// - Reading: `BeginChunking`; while `NextChunk`: `GetChunkSize`, `PutChunkData`; then `EndChunking`.
/// - Writing: `GetTotalSize`; while `NextChunk`: `GetChunkData`, `GetChunkSize`; then `EndChunking`.
///
/// The chunks must add up to the total exactly; otherwise the transfer fails with `ChunkerProtocol`.
class IOChunker : public virtual ManagedReferenceHolder {
public:
    ~IOChunker() override;

    /// The bytes of the current chunk.
    virtual void* GetChunkData() = 0;
    /// Takes one chunk of an item that is read; `data` is valid during the call. A failure ends the transfer.
    virtual Status PutChunkData(const void* data, std::uint64_t size) = 0;
    virtual std::uint64_t GetChunkSize() = 0;
    /// Told how the transfer went. When it went well, the answer becomes the element's status.
    virtual Status EndChunking(const Status& status) = 0;
    /// Advances to the next chunk, the first included; false when none is left.
    virtual bool NextChunk() = 0;
    virtual std::uint64_t GetTotalSize() = 0;
    /// A failure ends the transfer before it starts, without `EndChunking`.
    virtual Status BeginChunking(std::uint64_t totalSize) = 0;
    /// A text that the container stores with the item, so that a reader can tell how it was laid out.
    virtual const std::string& GetVersion() = 0;
};

}  // namespace Vosk::Dodivizod::Analysis
