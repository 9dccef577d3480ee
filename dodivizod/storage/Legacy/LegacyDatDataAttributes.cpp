#include "dodivizod/storage/Legacy/LegacyDatDataAttributes.h"

#include <array>

#include "dodivizod/storage/Classic/ClassicFields.h"
#include "dodivizod/storage/Core/Names.h"
#include "dodivizod/storage/Legacy/DatDisplayNames.h"
#include "dodivizod/storage/Legacy/MagicNumber.h"

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

constexpr int longFormat = 3;
constexpr std::size_t shortHeaderSize = 834;

/// What the reads of the two blocks take their place and the step of the heights from, besides the magic number and
/// the fields of each block's shape, and what names the header's size and format to other readers.
constexpr auto blockFields =
    std::to_array<std::string_view>({"ac_n_bytes", "cn_n_bytes", "attr.phase_res", "header_format", "header_size"});

std::size_t HeaderSize(int format) { return format == longFormat ? Classic::classicImageSize : shortHeaderSize; }

const HeaderTables& Tables() {
    static const HeaderTables tables{Classic::DatHeaderMap(), MakeDatDisplayNameMap()};
    return tables;
}

bool IsZero(const AttributeValue& value) { return ValueAs<double>(value) == 0.0 || ValueAs<std::string>(value) == ""; }

}  // namespace

LegacyDatDataAttributes::LegacyDatDataAttributes(const Access& access)
    : ClassicAttributes(access, Tables(), shortHeaderSize) {
    FixOnceInFile(blockFields);
    PutFormat(1);
}

std::optional<DataInfo> LegacyDatDataAttributes::GetDataInfo(std::string_view name) const {
    const bool surface = name == names::surface;
    const std::uint64_t intensityBytes = GetSize("ac_n_bytes");
    if (surface ? GetSize("cn_n_bytes") == 0 : intensityBytes == 0 || GetSize("ac_n_buckets") == 0) return std::nullopt;

    DataInfo info = Describe(name);
    info.dataPosition = HeaderEnd() + (surface ? intensityBytes : 0);
    // An image that claims more than its block must not be filled up from the phase block.
    if (name == names::intensity) info.fileDataSize = std::min(info.fileDataSize, intensityBytes);
    if (name == names::frameBuffer) info.fileDataSize = intensityBytes;
    return info;
}

void LegacyDatDataAttributes::CompleteUpdate() {
    PutExact("ac_n_bytes", static_cast<std::int64_t>(Describe(names::frameBuffer).fileDataSize));
    PutExact("cn_n_bytes", static_cast<std::int64_t>(Describe(names::surface).fileDataSize));
}

std::uint64_t LegacyDatDataAttributes::ReadHeader(const File& file, std::uint64_t offset) {
    Image().Resize(HeaderSize(classicMagic.RequireVersion(ReadMagicNumber(file, offset))));
    file.Read(offset, Image().Bytes());
    return Image().Bytes().size();
}

std::string LegacyDatDataAttributes::WriteHeader() const {
    // The host can set the magic number like any field, but the header must stay what that number announces.
    if (HeaderSize(Format()) != Image().Bytes().size()) throw Failure(StatusCode::HeaderFormatFrozen);
    return {reinterpret_cast<const char*>(Image().Bytes().data()), Image().Bytes().size()};
}

std::uint64_t LegacyDatDataAttributes::GetElementEnd(const File& /*file*/) const {
    return HeaderEnd() + GetSize("ac_n_bytes") + Describe(names::surface).fileDataSize;
}

void LegacyDatDataAttributes::PrepareHeaderForSave() {
    const bool announcesLong = Get<std::uint32_t>("magic_number") == classicMagic.Of(longFormat);
    if (announcesLong || Image().Bytes().size() > shortHeaderSize) return PutFormat(longFormat);
    PutFormat(Get<int>("attr.phase_res") < 2 ? 1 : 2);
}

void LegacyDatDataAttributes::PrepareFieldWrite(std::string_view /*name*/, const HeaderFieldInfo& field,
                                                const AttributeValue& value) {
    // The magic number gives the header's size, and so where the blocks begin.
    if (field.offset == 0 && IsHeaderInFile() && ValueAs<std::uint32_t>(value) != Get<std::uint32_t>("magic_number"))
        throw Failure(StatusCode::HeaderFormatFrozen);
    if (field.offset < shortHeaderSize || IsZero(value) || Image().Bytes().size() > shortHeaderSize) return;
    if (IsHeaderInFile()) throw Failure(StatusCode::HeaderFormatFrozen);
    PutFormat(longFormat);
}

int LegacyDatDataAttributes::Format() const { return classicMagic.RequireVersion(Get<std::uint32_t>("magic_number")); }

void LegacyDatDataAttributes::PutFormat(int format) {
    Image().Resize(HeaderSize(format));
    Put("magic_number", classicMagic.Of(format));
    Put("header_format", format);
    Put("header_size", HeaderSize(format));
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
