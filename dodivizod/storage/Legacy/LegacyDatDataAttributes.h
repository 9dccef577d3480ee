#pragma once

#include "dodivizod/storage/Classic/ClassicAttributes.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// The header of one measurement in a classic data file. The intensity block follows it, then the phase block.
///
/// Formats 1 and 2 are 834 bytes and differ only in that 2 announces the finest phase resolution; format 3 is 4096
/// bytes. A new header takes the lowest format that holds its values, and keeps it once it is in the file.
class LegacyDatDataAttributes final : public Classic::ClassicAttributes {
public:
    explicit LegacyDatDataAttributes(const Access& access);

    std::optional<DataInfo> GetDataInfo(std::string_view name) const override;
    /// Enters the sizes of the two blocks, from the geometry that the header now has.
    void CompleteUpdate() override;

private:
    std::uint64_t ReadHeader(const File& file, std::uint64_t offset) override;
    std::string WriteHeader() const override;
    std::uint64_t GetElementEnd(const File& file) const override;
    bool CanRewriteHeader() const override { return true; }
    void PrepareHeaderForSave() override;
    void PrepareFieldWrite(std::string_view name, const HeaderFieldInfo& field, const AttributeValue& value) override;

    int Format() const;
    void PutFormat(int format);
};

}  // namespace Vosk::Dodivizod::Storage::Legacy
