#pragma once

#include <array>

#include "dodivizod/storage/Classic/TextHeaderAttributes.h"

namespace Vosk::Dodivizod::Storage::Xyz {

inline constexpr auto xyzVersions = std::to_array<Classic::TextFormat>({{"Vosk XYZ Data File - Format 1"}});

/// The header of an XYZ file. The point list is all that follows it; a header alone is a file without a surface.
class XyzDataAttributes final : public Classic::TextHeaderAttributes {
public:
    explicit XyzDataAttributes(const Access& access);

    std::optional<DataInfo> GetDataInfo(std::string_view name) const override;
    std::optional<Scale> GetZScale(std::string_view name) const override;
    /// Heights are micrometres.
    std::unique_ptr<UnitConverter> MakeConverter(Scale scale) const override;

    /// Whether the host wants points without data left out of the list. The file does not record it.
    bool IsCompact() const;
    /// In bytes, with the closing line.
    void PutPointListSize(std::uint64_t size);

private:
    static const HeaderTables& Tables();
    void FindBlocks(TextReader& reader, const File& file) override;

    /// Whether the point list holds more than its closing line.
    bool holdsPoints_ = false;
};

}  // namespace Vosk::Dodivizod::Storage::Xyz
