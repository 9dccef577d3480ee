#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dodivizod/storage/Classic/InstrumentAttributes.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// The header of a SWLI acquisition. It holds the offset and size of each block, so blocks may lie in any order.
///
/// Versions 1 and 2 have the frames and one combined block of peak frame and contrast, each with its own window.
/// Version 3 adds the mask and the dispersion region map, and has one window for all. Version 4 gives the peak frame
/// and the contrast a block each. A new header is version 4; a loaded one keeps its version.
class LegacySwliDataAttributes final : public Classic::InstrumentAttributes {
public:
    explicit LegacySwliDataAttributes(const Access& access);

    int Version() const { return version_; }
    bool CombinesPeakFrameAndContrast() const { return version_ <= 3; }

    std::optional<DataInfo> GetDataInfo(std::string_view name) const override;
    std::optional<Scale> GetZScale(std::string_view name) const override;

    /// Begins the placing of blocks, and answers the offset for the first: the end of a file of `fileSize` bytes.
    std::uint64_t BeginBlocks(std::uint64_t fileSize);
    /// Each enters an item's block at `offset` and answers the offset behind it, or fails with `WriteFailed` for an
    /// item that this header cannot describe. The combined block is placed under either of its names.
    std::uint64_t UpdateHeaderFromFrameBuffer(const FrameBuffer& frames, std::uint64_t offset);
    std::uint64_t UpdateHeaderFromIntensity(std::string_view name, const Window2D& window, std::uint64_t offset);

private:
    struct Block {
        /// Of its fields' names.
        std::string prefix;
        std::uint64_t elementSize;
        /// What hosts are told that a value takes in memory.
        std::uint64_t memoryElementSize;
    };

    std::uint64_t ReadHeader(const File& file, std::uint64_t offset) override;
    std::string WriteHeader() const override;
    bool CanRewriteHeader() const override { return true; }
    void PrepareFieldWrite(std::string_view name, const HeaderFieldInfo& field, const AttributeValue& value) override;

    std::size_t HeaderSize() const;
    bool SharesWindow() const { return version_ >= 3; }
    Block BlockOf(std::string_view name) const;
    Window2D WindowOf(const Block& block) const;
    FrameBufferInfo GetFrameBufferInfo() const;
    std::uint64_t Place(const Block& block, const Window2D& window, int frameCount, std::uint64_t offset);
    void PutSharedWindow(const Window2D& window);

    int version_;
};

/// Fails with `WriteFailed` unless the windows of two items are equal.
void RequireSameWindow(const Window2D& one, const Window2D& other);

}  // namespace Vosk::Dodivizod::Storage::Legacy
