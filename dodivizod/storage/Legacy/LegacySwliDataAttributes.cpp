/*
 * Keeps the header of a SWLI file, whose version, taken from the magic number, decides its size,
 * its field tables and how the items' blocks are described. A new header starts in the newest
 * version, while a loaded one keeps its own. For a write, BeginBlocks gives the first free offset,
 * and the UpdateHeaderFrom methods then enter one block after another and pass the offset on.
 * GetDataInfo turns those entries back into a position, a window and sizes for the reads. Offsets
 * in the fields count from the start of the header, not of the file.
 */
#include "dodivizod/storage/Legacy/LegacySwliDataAttributes.h"

#include <algorithm>
#include <array>

#include "dodivizod/storage/Core/Names.h"
#include "dodivizod/storage/Legacy/MagicNumber.h"
#include "dodivizod/storage/Legacy/SwliDisplayNames.h"
#include "dodivizod/storage/Legacy/SwliFields.h"

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

constexpr int newestVersion = swliMagic.versions;
// Indexed by version - 1. The sizes do not grow steadily: version 2 has 1004 bytes, fewer than the
// 1024 of version 1.
constexpr std::array<std::size_t, newestVersion> headerSizes = {1024, 1004, 2000, 2000};
constexpr std::array items = {names::frameBuffer, names::peakFrame, names::contrast, names::mask,
                              names::dispersionRegionMap};

/// What the reads of the blocks take their place, shape and values from, in any version: each has some of them. And
/// what names the header's size and format to other readers, although the magic number gives them here.
// clang-format off
constexpr auto blockFields = std::to_array<std::string_view>({
    "hdr_format", "hdr_size",
    "window_x", "window_y", "window_width", "window_height",
    "pxfbuf_offs", "pxfbuf_size", "pxfbuf_qsize", "pxfbuf_elem_size", "pxfbuf_elem_res",
    "pxfbuf_org_x", "pxfbuf_org_y", "pxfbuf_width", "pxfbuf_height",
    "pfnc_offs", "pfnc_size", "pfnc_org_x", "pfnc_org_y", "pfnc_width", "pfnc_height",
    "pfn_offs", "pfn_size", "contrast_offs", "contrast_size",
    "mask_offs", "mask_size", "mask_bits", "disp_rgn_map_offs", "disp_rgn_map_size",
});
// clang-format on

const HeaderTables& Tables(int version) {
    // The tables for the four versions are built once, on first use, and shared by all headers.
    // They are static, so the returned reference stays valid when a header changes its version.
    const auto make = [](int of) { return HeaderTables{MakeSwliHeaderMap(of), MakeSwliDisplayNameMap(of)}; };
    static const std::array tables = {make(1), make(2), make(3), make(4)};
    return tables.at(static_cast<std::size_t>(version - 1));
}

}  // namespace

using Header = LegacySwliDataAttributes;

// The image gets the largest header size, 2000 bytes, so that ReadHeader can load any version into
// it.
Header::LegacySwliDataAttributes(const Access& access)
    : InstrumentAttributes(access, Tables(newestVersion), std::ranges::max(headerSizes)), version_(newestVersion) {
    FixOnceInFile(blockFields);
    Put("magic_number", swliMagic.Of(version_));
    Put("hdr_format", version_);
    Put("hdr_size", HeaderSize());
}

std::optional<DataInfo> Header::GetDataInfo(std::string_view name) const {
    const Block block = BlockOf(name);
    const std::uint64_t offset = GetSize(block.prefix + "offs");
    const std::uint64_t size = GetSize(block.prefix + "size");
    // A zero in either field means that the item is not in the file, which is no error. An offset
    // that is set but smaller than the header is one.
    if (offset == 0 || size == 0) return std::nullopt;
    if (offset < HeaderSize()) {
        throw Failure(StatusCode::InvalidContent, "The header claims " + block.prefix + "offs = " +
                                                      std::to_string(offset) + ", which is inside the header");
    }

    DataInfo info{.type = ElementDataType::IntMatrix,
                  .dataWindow = WindowOf(block),
                  .elementSize = block.elementSize,
                  .dataPosition = HeaderOffset() + offset};
    if (name == names::frameBuffer) {
        info.type = ElementDataType::Frames;
        info.frameCount = Get<int>("pxfbuf_qsize");
        info.frames = GetFrameBufferInfo();
        // Up to 8 bits must come in one byte and more in two. The element size alone picks the
        // stored type on a read, so a header that contradicts itself is refused here.
        if (block.elementSize != (info.frames.resolution <= ElementRes::Resolution8 ? 1U : 2U)) {
            throw Failure(StatusCode::InvalidContent, "The header claims pixels of " +
                                                          std::to_string(info.frames.resolution) + " bits in " +
                                                          std::to_string(Get<int>("pxfbuf_elem_size")) + " bytes");
        }
    }
    // An item that claims more than its block must not be filled up from the next.
    info.fileDataSize = std::min(info.BytesAt(block.elementSize), size);
    // Can differ from the size in the file: a contrast with its own block has 2 bytes per point
    // there and 4 in memory.
    info.memoryDataSize = info.BytesAt(block.memoryElementSize);
    return info;
}

std::optional<Header::Scale> Header::GetZScale(std::string_view name) const {
    return name == names::mask || name == names::dispersionRegionMap ? Scale::NoUnits : Scale::Counts;
}

// Returns the offset, from the start of the header, at which the next block goes. In an existing
// file that is its end, so new blocks are appended and the earlier entries stay.
std::uint64_t Header::BeginBlocks(std::uint64_t fileSize) {
    if (IsHeaderInFile()) return fileSize - HeaderOffset();

    // A new header describes only what is written with it, whatever the host has put into these fields.
    for (const char* const item : items) {
        // Leftover entries would make GetDataInfo report blocks that do not exist, and
        // PutSharedWindow would then compare a new window with theirs.
        for (const char* const field : {"offs", "size"}) Put(BlockOf(item).prefix + field, 0);
    }
    for (const char* const field :
         {"pxfbuf_qsize", "pxfbuf_elem_size", "pxfbuf_elem_res", "attr.n_frames", "mask_bits"})
        Put(field, 0);
    Put("attr.sign", 1);
    return HeaderSize();
}

// Enters the fields first and then reads them back through GetFrameBufferInfo, so that whatever
// this version cannot express shows up as a difference and stops the write.
std::uint64_t Header::UpdateHeaderFromFrameBuffer(const FrameBuffer& frames, std::uint64_t offset) {
    const bool bottomUp = frames.GetScanDirection() == ScanDirection::BottomUp;
    Put("pxfbuf_qsize", frames.GetNumberOfFrames());
    Put("pxfbuf_elem_size", frames.GetBytesPerPixel());
    Put("pxfbuf_elem_res", static_cast<int>(frames.GetElementRes()));
    Put("attr.n_frames", frames.GetAcquiredFrameCount());
    Put("attr.sign", bottomUp ? 1 : -1);

    // Version 1 has no field for the resolution and ignores the sign.
    const FrameBufferInfo readBack = GetFrameBufferInfo();
    if (readBack.resolution != frames.GetElementRes())
        throw Failure(StatusCode::WriteFailed, "Frames of more than 8 bits only supported in versions 2, 3 and 4");
    if ((readBack.scanDirection == ScanDirection::BottomUp) != bottomUp) {
        throw Failure(
            StatusCode::WriteFailed,
            "Version 1 takes the scan direction from the sign of attr.scan_length, which the frames contradict");
    }
    // BlockOf takes the pixel size from pxfbuf_elem_size, so that field must be set before this
    // call for the block's size to come out right.
    return Place(BlockOf(names::frameBuffer), frames, frames.GetNumberOfFrames(), offset);
}

std::uint64_t Header::UpdateHeaderFromIntensity(std::string_view name, const Window2D& window, std::uint64_t offset) {
    // WriteBlocks stores valid points as 1, and a read tests them against these bits. With 0 here,
    // every point would read as no data.
    if (name == names::mask) Put("mask_bits", 1);
    return Place(BlockOf(name), window, 1, offset);
}

// The version comes first, because the tables and the number of bytes to read both depend on it.
std::uint64_t Header::ReadHeader(const File& file, std::uint64_t offset) {
    version_ = swliMagic.RequireVersion(ReadMagicNumber(file, offset));
    UseTables(Tables(version_));
    file.Read(offset, Image().Bytes().first(HeaderSize()));
    return HeaderSize();
}

std::string Header::WriteHeader() const {
    // The image can be longer than the header of an older version, so only the header's own bytes
    // go out. More would run into the space of the first block.
    return {reinterpret_cast<const char*>(Image().Bytes().data()), HeaderSize()};
}

// Entering the number that the header already has is allowed.
void Header::PrepareFieldWrite(std::string_view /*name*/, const HeaderFieldInfo& field, const AttributeValue& value) {
    // Under another magic number, the other fields would be looked for in the wrong places.
    if (field.offset == 0 && ValueAs<std::uint32_t>(value) != swliMagic.Of(version_))
        throw Failure(StatusCode::HeaderFormatFrozen);
}

std::size_t Header::HeaderSize() const { return headerSizes.at(static_cast<std::size_t>(version_ - 1)); }

// Gives the prefix of the item's fields, then the bytes per value in the file and in memory. When
// peak frame and contrast are combined, both names lead to the same pfnc_ block, and the reader
// picks the half. The file sizes must match the stored types in LegacyAcquisitionElement.
Header::Block Header::BlockOf(std::string_view name) const {
    if (name == names::frameBuffer) {
        const auto pixelSize = Get<std::uint64_t>("pxfbuf_elem_size", 1);
        return {"pxfbuf_", pixelSize, pixelSize};
    }
    if (name == names::mask) return {"mask_", 1, 1};
    if (name == names::dispersionRegionMap) return {"disp_rgn_map_", 2, 2};
    if (CombinesPeakFrameAndContrast()) return {"pfnc_", 4, 4};
    return name == names::peakFrame ? Block{"pfn_", 4, 4} : Block{"contrast_", 2, 4};
}

// Where the items share a window, the four window_ fields serve for all of them. Otherwise the
// fields with the block's prefix do.
Window2D Header::WindowOf(const Block& block) const {
    if (!SharesWindow()) return GetWindow(block.prefix);
    return {Get<int>("window_y"), Get<int>("window_x"), Get<int>("window_width"), Get<int>("window_height")};
}

FrameBufferInfo Header::GetFrameBufferInfo() const {
    // Version 1 goes by the sign of the scan length. In either field, zero counts as top-down.
    const bool bottomUp = Get<double>(version_ == 1 ? "attr.scan_length" : "attr.sign") > 0.0;
    return {static_cast<ElementRes>(Get<int>("pxfbuf_elem_res", ElementRes::Resolution8)),
            bottomUp ? ScanDirection::BottomUp : ScanDirection::TopDown, Get<int>("attr.n_frames")};
}

// Enters the window, offset and size of one block and returns the offset behind it. Ten frames of
// 100 by 50 two-byte pixels placed at 2000 take 100000 bytes, so the next block starts at 102000.
std::uint64_t Header::Place(const Block& block, const Window2D& window, int frameCount, std::uint64_t offset) {
    if (SharesWindow()) {
        PutSharedWindow(window);
    } else {
        PutWindow(block.prefix, window);
    }
    const std::uint64_t size = DataInfo{.dataWindow = window, .frameCount = frameCount}.BytesAt(block.elementSize);
    // The offset and size follow the window on purpose: once both are set, PutSharedWindow would
    // count this block as placed and compare the new window with the old one.
    PutExact(block.prefix + "offs", static_cast<std::int64_t>(offset));
    PutExact(block.prefix + "size", static_cast<std::int64_t>(size));
    return offset + size;
}

// The one window must fit all blocks, so a different window is refused while any item is placed.
// Otherwise the blocks already in the file would be read with the wrong shape.
void Header::PutSharedWindow(const Window2D& window) {
    for (const char* const item : items) {
        if (const std::optional<DataInfo> placed = GetDataInfo(item)) RequireSameWindow(placed->dataWindow, window);
    }
    Put("window_y", window.RowStart());
    Put("window_x", window.ColumnStart());
    Put("window_width", window.Width());
    Put("window_height", window.Height());
}

// Compares position as well as size, so two windows of equal extent but different origin also
// fail. LegacyAcquisitionElement uses it to compare the items of one write.
void RequireSameWindow(const Window2D& one, const Window2D& other) {
    if (one != other) throw Failure(StatusCode::WriteFailed, "Data windows are not the same");
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
