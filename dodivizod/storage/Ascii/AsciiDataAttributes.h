#pragma once

#include <array>

#include "dodivizod/storage/Classic/TextHeaderAttributes.h"

namespace Vosk::Dodivizod::Storage::Ascii {

inline constexpr auto asciiVersions = std::to_array<Classic::TextFormat>({
    {.formatLine = "Vosk ASCII Data File - Format 1"},
    {.formatLine = "Vosk ASCII Data File - Format 2", .hasZoomLine = true},
});

/// The two fields that say where a block lies. The file does not hold them. A size of 0 means that the item is absent.
struct Block {
    std::string_view offset;
    std::string_view size;
};

inline constexpr Block intensityBlock{"attr.spare[1309]", "attr.spare[1317]"};
inline constexpr Block phaseBlock{"attr.spare[1305]", "attr.spare[1313]"};
/// In the order of the file.
inline constexpr std::array blocks{intensityBlock, phaseBlock};

/// The header of an ASCII file. The intensity block follows it, then the phase block; each has its closing line, even
/// when it is empty.
class AsciiDataAttributes final : public Classic::TextHeaderAttributes {
public:
    explicit AsciiDataAttributes(const Access& access);

    std::optional<DataInfo> GetDataInfo(std::string_view name) const override;
    void CompleteUpdate() override;
    void PutBlock(const Block& block, std::uint64_t start, std::uint64_t end);

private:
    static const HeaderTables& Tables();
    /// The item as the header shapes it: an intensity needs a frame.
    DataInfo Shape(std::string_view name) const;
    void FindBlocks(TextReader& reader, const File& file) override;
    /// A header without the blocks' closing lines could not be read back.
    bool PrepareHeaderWithoutData() override { return false; }

    /// For each of the `blocks`: whether it holds a word although the header gives its items no value. Found when the
    /// header is read; a block that is written holds values only for a header that gives them.
    std::array<bool, blocks.size()> valuesBeyondHeader_{};
};

}  // namespace Vosk::Dodivizod::Storage::Ascii
