// The reads of a fixed-header element: raw bytes, matrices and frames.

#include <memory>
#include <type_traits>
#include <vector>

#include "dodivizod/storage/FixedHeader/FixedHeaderDataElement.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderMetaDataId.h"

namespace Vosk::Dodivizod::Storage {
namespace {

// Hands `total` bytes from `offset` to the chunker in sizes of its choosing, with one buffer
// reused for all chunks. `done` is both the count delivered and the position of the next read, so
// chunks are contiguous and in file order.
void TransferChunks(const File& file, std::uint64_t offset, std::uint64_t total, IOChunker& chunker) {
    const std::uint64_t fileSize = file.Size();
    std::vector<std::byte> chunk;
    std::uint64_t done = 0;
    while (chunker.NextChunk()) {
        const std::uint64_t size = chunker.GetChunkSize();
        // Compared by subtraction because `done + size` could wrap around for a huge request,
        // while `done` never exceeds `total`. With a total of 100 and 60 done, a chunk of 40
        // passes and one of 41 fails.
        if (size > total - done)
            throw Failure(StatusCode::ChunkerProtocol,
                          "The chunker is requesting too much data: (chunkSize + bytesRead) > totalSize");
        // Checked before the buffer grows, so a damaged header that claims an enormous item cannot
        // make `resize` ask for more memory than the file has bytes.
        if (size > fileSize) throw Failure(StatusCode::ShortRead);
        chunk.resize(size);
        file.Read(offset + done, chunk);
        Check(chunker.PutChunkData(chunk.data(), size));
        done += size;
    }
    // A chunker that stops early has accepted each chunk it asked for, so only the total shows
    // that the item is incomplete.
    if (done < total)
        throw Failure(StatusCode::ChunkerProtocol, "The chunker did not request enough data: bytesRead < totalSize");
}

bool IsResolution(int bits) {
    return bits >= ElementRes::Resolution8 && bits <= ElementRes::Resolution16 && bits % 2 == 0;
}

[[noreturn]] void RefuseUnknownItem() { throw Failure(StatusCode::ReadFailed, "Unknown data name"); }

}  // namespace

using Element = FixedHeaderDataElement;
using Scale = FixedHeaderDataAttributes::Scale;

// Needs no readable access, unlike the reads below; the size comes from the item's metadata and
// the file is not touched.
std::size_t Element::GetDataSize(const std::string& name) {
    return Perform([&] { return FixedHeaderMetaDataId(RequireRawItem(name)).GetFileDataSize(); });
}

void Element::ReadData(const std::string& name, void* buffer, std::size_t size) {
    Perform([&] {
        GetAccess().RequireReadable();
        const FixedHeaderMetaDataId facts(RequireRawItem(name));
        // The size must match exactly: a larger buffer is refused as well as a smaller one, so
        // callers take it from `GetDataSize`.
        if (size != facts.GetFileDataSize()) throw Failure(StatusCode::SizeMismatch);
        if (buffer == nullptr) throw Failure(StatusCode::NullArgument, "buffer");
        // The temporary from `LockFile` lives to the end of this statement, which keeps the lock
        // over the whole read.
        LockFile().file.Read(facts.GetDataOffset(), {static_cast<std::byte*>(buffer), size});
    });
}

void Element::ReadData(const std::string& name, IOChunker& chunker) {
    Perform([&] {
        GetAccess().RequireReadable();
        const FixedHeaderMetaDataId facts(RequireRawItem(name));
        Check(chunker.BeginChunking(facts.GetFileDataSize()));
        // The failure is caught as a status so that `EndChunking` is still reached once chunking
        // has begun. The lock is held over all chunks, the chunker's own calls included, and
        // released before `EndChunking`.
        const Status transfer =
            Attempt([&] { TransferChunks(LockFile().file, facts.GetDataOffset(), facts.GetFileDataSize(), chunker); });
        const Status ending = chunker.EndChunking(transfer);
        // The transfer's failure comes first, since `EndChunking` may fail merely as a consequence
        // of it.
        Check(transfer);
        Check(ending);
    });
}

void Element::ReadIntMatrix(const std::string& name, IntMatrix2D& matrix, const Window2D* window) {
    Perform([&] { ReadMatrix(name, ElementDataType::IntMatrix, matrix, window); });
}

void Element::ReadDoubleMatrix(const std::string& name, DoubleMatrix2D& matrix, const Window2D* window) {
    Perform([&] { ReadMatrix(name, ElementDataType::DoubleMatrix, matrix, window); });
}

// Reads the part of the item inside `window`, scaled to the units the matrix asks for. Integer
// values are read once; floating-point values may be read again to find out why one overflowed.
template <class T>
void Element::ReadMatrix(const std::string& name, ElementDataType type, DataMatrix2D<T>& matrix,
                         const Window2D* window) const {
    const StoredItem item = RequireItem(name, type, window);
    const FixedHeaderDataFiler::LockedFile locked = LockFile();
    // The size is taken under the lock that also covers the read, so no other thread using this
    // filer can change the file between the check and the read.
    item.info.RequireStored(item.name, locked.file.Size());

    const FixedHeaderDataAttributes& header = Attributes();
    const std::unique_ptr<UnitConverter> storedZ = header.MakeConverter(header.GetZScale(item.name).value());
    const double scale =
        MatchUnits(matrix, {*header.MakeConverter(Scale::X), *header.MakeConverter(header.GetYScale()), *storedZ});
    Check(matrix.Resize(item.validWindow));
    if constexpr (std::is_integral_v<T>) {
        const ItemRead<DataMatrix2D<T>> read{
            item.name, locked.file, item.info, {item.info.dataWindow, item.validWindow}, matrix, scale, {}};
        ReadDataWindow(read);
    } else {
        // Whether the values that the read gave are all finite numbers.
        const auto readScaled = [&](double factor) {
            // `read` is built anew for each factor, so `allFinite` starts empty. Where
            // `ReadDataWindow` leaves it empty, the matrix itself is searched.
            const ItemRead<DataMatrix2D<T>> read{
                item.name, locked.file, item.info, {item.info.dataWindow, item.validWindow}, matrix, factor, {}};
            ReadDataWindow(read);
            return read.allFinite ? *read.allFinite : AllFinite(matrix);
        };
        try {
            if (readScaled(scale)) return;
            // Read once more in the units that the file's own scales give: what overflows there is the file's
            // damage, what does not is too large for the requested unit alone.
            const UnitConverter& requested = RequireConverter(matrix.GetZUnitManager());
            // Dividing by `toRequested` takes the requested unit's share out of the factor: with a
            // scale of 6 and a `toRequested` of 3, the values are read again times 2. A matrix
            // that wants the stored numbers has no such share, so the second read is skipped.
            const bool byFile =
                WantsStoredNumbers(matrix) || OverflowsInFileUnits(*storedZ, requested, [&](double toRequested) {
                    return !readScaled(scale / toRequested);
                });
            // The matrix holds what the last look read, in another unit than its converter says.
            matrix.SetAll(matrix.NoData());
            RefuseInfiniteValue(item.name, byFile, requested);
        } catch (...) {
            // A read that fails part way leaves the values that it read, but none that overflowed.
            if (!AllFinite(matrix)) matrix.SetAll(matrix.NoData());
            // Rethrown unchanged, so the caller learns the first cause and not the clearing of the
            // matrix.
            throw;
        }
    }
}

void Element::ReadFrameBuffer(const std::string& name, FrameBuffer& frameBuffer, ElementRes resolution,
                              const Window2D* window) {
    Perform([&] {
        const StoredItem item = RequireItem(name, ElementDataType::Frames, window);
        const FrameBufferInfo& stored = item.info.frames;
        // Refused before the frames are allocated, because the stored resolution decides both the
        // allocation and the shift below.
        if (!IsResolution(stored.resolution))
            throw Failure(StatusCode::ReadFailed, "Unexpected data type in the file - not 8-bit or 16-bit integer");
        const FixedHeaderDataFiler::LockedFile locked = LockFile();
        item.info.RequireStored(item.name, locked.file.Size());

        Check(frameBuffer.MakeThreadData(1));
        // The larger resolution wins, so a request below the stored one does not cut values down.
        Check(frameBuffer.ReAllocate(std::max(stored.resolution, resolution), item.validWindow, item.info.frameCount));
        frameBuffer.SetAcquiredFrameCount(stored.acquiredFrames);
        frameBuffer.SetScanDirection(stored.scanDirection);

        // The frames are filled out to the grid as far as the stored ones reach.
        const Selection selection(item.info.dataWindow,
                                  frameBuffer.GetAllocatedWindow().Intersection(item.info.dataWindow));
        // Stretches values to the wider range by a power of two: four more bits give a factor of
        // 16, equal resolutions a factor of 1.
        const double factor = 1 << (frameBuffer.GetElementRes() - stored.resolution);
        ReadDataWindow(ItemRead<FrameBuffer>{item.name, locked.file, item.info, selection, frameBuffer, factor, {}});
    });
}

void Element::ReadImage(const std::string& /*name*/, void* /*buffer*/, int /*width*/, int /*height*/, int /*stride*/,
                        bool /*swapRedBlue*/) {
    Perform([&] {
        // Comes first so that an unreadable element reports its access failure rather than
        // `NotSupported`.
        GetAccess().RequireReadable();
        throw Failure(StatusCode::NotSupported);
    });
}

void Element::ReadDataWindow(const ItemRead<DoubleMatrix2D>& /*read*/) const { RefuseUnknownItem(); }
void Element::ReadDataWindow(const ItemRead<IntMatrix2D>& /*read*/) const { RefuseUnknownItem(); }
void Element::ReadDataWindow(const ItemRead<FrameBuffer>& /*read*/) const { RefuseUnknownItem(); }

ElementDataType Element::StoredType(const std::string& name) const {
    const MetaDataNodeImpl* const item = Node().FindTarget(name);
    return item != nullptr ? ToElementDataType(item->Fact(names::dataType)) : ElementDataType::Missing;
}

// Finds an item by name whatever its type. A locked-out header is reported ahead of `NoSuchItem`,
// and a type other than `Missing` proves that the node exists, so the last line can dereference
// it.
MetaDataNodeImpl& Element::RequireRawItem(const std::string& name) const {
    if (StoredType(name) == ElementDataType::Missing) {
        Attributes().RequireNotLockedOut();
        throw Failure(StatusCode::NoSuchItem, name);
    }
    return *Node().FindTarget(name);
}

// Adds to the raw lookup what a typed read needs: access, matching type, a layout from a header
// that is in the file, and a window that meets the data.
Element::StoredItem Element::RequireItem(const std::string& name, ElementDataType type, const Window2D* window) const {
    GetAccess().RequireReadable();
    RequireRawItem(name);
    if (StoredType(name) != type) throw Failure(StatusCode::WrongDataType, name);

    const char* const spelling = Spelling(name);
    const std::optional<DataInfo> info =
        spelling != nullptr && Attributes().IsHeaderInFile() ? Attributes().GetDataInfo(spelling) : std::nullopt;
    if (info && info->valuesBeyondHeader) throw Failure(StatusCode::ReadFailed, "There was more data than expected");
    // A layout without bytes counts as no layout, and so does a window wholly outside the data, so
    // the intersection below is not taken of disjoint windows.
    if (!info || info->BytesAt(1) == 0 || (window != nullptr && window->IsDisjoint(info->dataWindow)))
        throw Failure(StatusCode::NoLayout);
    // A window that reaches past the data is cut to the shared part, so the caller may get less
    // than it asked for. The name returned is the format's spelling, not the caller's.
    return {spelling, *info, window != nullptr ? window->Intersection(info->dataWindow) : info->dataWindow};
}

}  // namespace Vosk::Dodivizod::Storage
