/*
 * Moves items in and out of the file as plain bytes, from a buffer, a host's chunker or another
 * file. The functions that make items fix the size at once and leave the transfer to a `write`
 * step that runs later. Reading works on any item type: `MemoryForm` picks the type in memory, and
 * byte counts are converted to whole values before the dataset is asked. Transfers by chunker go
 * through `RunTransfer`, which reports their outcome to the chunker.
 */
#include "dodivizod/storage/Hdf5/StoredBytes.h"

#include <array>
#include <memory>
#include <vector>

#include "dodivizod/storage/Hdf5/ContainerNames.h"
#include "dodivizod/storage/Hdf5/StoredFrames.h"
#include "dodivizod/storage/Platform/File.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

/// How the values of an item lie in memory.
struct MemoryForm {
    MemoryForm(const DataSet& dataSet, ElementDataType itemType)
        : type(TypeFor(dataSet, itemType)), valueSize(Call(StatusCode::ReadFailed, H5Tget_size, type)) {}

    // Matrices have a fixed type in memory, whatever the file holds. Frames keep their stored
    // width of one or two bytes, so their byte count depends on the dataset.
    static hid_t TypeFor(const DataSet& dataSet, ElementDataType itemType) {
        switch (itemType) {
            case ElementDataType::DoubleMatrix: return NumberType<double>();
            case ElementDataType::IntMatrix: return NumberType<std::int32_t>();
            case ElementDataType::Frames: return StoredPixelType(dataSet);
            default: return NumberType<std::uint8_t>();
        }
    }

    std::uint64_t ValuesIn(std::uint64_t bytes) const {
        // With values of 4 bytes, 8 bytes are 2 values and 6 bytes are refused, since a value
        // cannot be split between two reads.
        if (bytes % valueSize == 0) return bytes / valueSize;
        throw Failure(StatusCode::ChunkerProtocol, "The chunker did not request an integral number of data points");
    }

    // Must stay declared before `valueSize`: members are initialised in this order, and the size
    // is asked of this type.
    hid_t type;
    std::size_t valueSize;
};

NewItem RawItem(std::uint64_t size, decltype(NewItem::write) write) {
    return {ElementDataType::Blob, {NumberType<std::uint8_t>(), {size}, DataSetLayout::Block}, std::move(write), {}};
}

/// Runs steps that call the host's chunker. An exception of the host's own becomes a failure with `code`.
template <class Steps>
void GuardChunker(StatusCode code, const Steps& steps) {
    try {
        steps();
    } catch (const Failure&) {
        // Failures keep their own code and text, and lack of memory stays recognisable. What is
        // left for the last handler takes the caller's code.
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        throw Failure(code);
    }
}

/// Runs a transfer and tells the chunker how it went. The chunker has the last word only on one that went well.
template <class Transfer>
void RunTransfer(IOChunker& chunker, StatusCode onException, const Transfer& transfer) {
    const Status outcome = Attempt([&] { GuardChunker(onException, transfer); });
    // Called after a failed transfer too, so that the chunker can clean up. The outcome is checked
    // before the answer, so the first cause is what the caller sees.
    const Status answer = chunker.EndChunking(outcome);
    Check(outcome);
    Check(answer);
}

void WriteChunks(DataSet& dataSet, IOChunker& chunker) {
    const std::uint64_t total = dataSet.ValueCount();
    std::uint64_t done = 0;
    while (chunker.NextChunk()) {
        const void* const data = chunker.GetChunkData();
        const std::uint64_t size = chunker.GetChunkSize();
        // `done` never exceeds `total`, so the subtraction cannot wrap, as `done + size` could.
        // With 8 of 10 bytes done, a chunk of 3 is refused because 3 > 2.
        if (size > total - done) {
            throw Failure(StatusCode::ChunkerProtocol,
                          "The chunker is providing too much data: (chunkSize + bytesRead) > totalSize");
        }
        if (data == nullptr && size > 0) throw Failure(StatusCode::NullArgument, "data");
        dataSet.WriteSlices(NumberType<std::uint8_t>(), done, size, data);
        done += size;
    }
    if (done < total) {
        throw Failure(StatusCode::ChunkerProtocol, "The chunker did not provide enough data: bytesRead < totalSize");
    }
    // Closed while still inside the transfer, so that a failure here would also reach
    // `EndChunking`.
    dataSet.Close();
}

void ReadChunks(const DataSet& dataSet, const MemoryForm& form, IOChunker& chunker) {
    const std::uint64_t total = dataSet.ValueCount() * form.valueSize;
    std::uint64_t done = 0;
    std::vector<std::byte> chunk(1);  // Never empty: a chunker may take a null pointer amiss.
    while (chunker.NextChunk()) {
        const std::uint64_t size = chunker.GetChunkSize();
        // Tested before the buffer grows, so a chunk can never claim more memory than the item has
        // bytes.
        if (size > total - done) {
            throw Failure(StatusCode::ChunkerProtocol,
                          "The chunker is requesting too much data: (chunkSize + bytesRead) > totalSize");
        }
        const std::uint64_t values = form.ValuesIn(size);
        // The buffer grows and never shrinks, so later chunks of the same or a smaller size reuse
        // it.
        if (size > chunk.size()) chunk.resize(size);
        // `done` is a sum of sizes that each passed `ValuesIn`, so it is a whole number of values
        // as well. For doubles, 16 bytes done means that the run starts at value 2.
        dataSet.ReadRun(form.type, form.ValuesIn(done), values, chunk.data());
        Check(chunker.PutChunkData(chunk.data(), size));
        done += size;
    }
    if (done < total) {
        throw Failure(StatusCode::ChunkerProtocol, "The chunker did not request enough data: bytesRead < totalSize");
    }
}

std::shared_ptr<const File> OpenImport(const std::string& path) {
    try {
        return std::make_shared<const File>(path, File::Mode::Read);
    } catch (const Failure&) {
        // Whatever kept the file from opening, the caller gets the one code for a failed read.
        throw Failure(StatusCode::ReadFailed);
    }
}

}  // namespace

NewItem BytesItem(const void* buffer, std::size_t size) {
    if (buffer == nullptr && size > 0) throw Failure(StatusCode::NullArgument, "data");
    return RawItem(size, [buffer](DataSet& dataSet, std::int32_t groupNumber) {
        dataSet.Attributes().Remove(names::chunkerVersion);  // It would describe the bytes that these replace.
        dataSet.Attributes().WriteValue(names::groupNumber, groupNumber);
        dataSet.WriteAll(NumberType<std::uint8_t>(), buffer);
    });
}

NewItem BytesItem(IOChunker& chunker) {
    // The total is asked once, here, and sets the length of the dataset. The chunker is held by
    // reference and must live until `write` has run.
    return RawItem(chunker.GetTotalSize(), [&chunker](DataSet& dataSet, std::int32_t groupNumber) {
        RunTransfer(chunker, StatusCode::WriteFailed, [&] {
            // The attributes come first because `WriteChunks` closes the dataset when it is done.
            dataSet.Attributes().WriteValue(names::chunkerVersion, chunker.GetVersion());
            dataSet.Attributes().WriteValue(names::groupNumber, groupNumber);
            WriteChunks(dataSet, chunker);
        });
    });
}

NewItem ImportedItem(const std::string& path) {
    const std::shared_ptr<const File> file = OpenImport(path);
    // The shared pointer keeps the file open until `write` has run, and lets the step be copied,
    // as `std::function` demands.
    return RawItem(file->Size(), [file](DataSet& dataSet, std::int32_t groupNumber) {
        dataSet.Attributes().WriteValue(names::groupNumber, groupNumber);
        std::vector<std::byte> piece;
        dataSet.ForEachBatch([&](hsize_t first, hsize_t count) {
            piece.resize(count);
            // A short read means that the file has shrunk since its size was taken.
            if (file->ReadSome(first, piece) != count) throw Failure(StatusCode::ReadFailed);
            dataSet.WriteSlices(NumberType<std::uint8_t>(), first, count, piece.data());
        });
        // A file that is still growing, or a device, would be stored cut short.
        std::array<std::byte, 1> surplus{};
        if (file->ReadSome(dataSet.ValueCount(), surplus) != 0) throw Failure(StatusCode::ReadFailed);
    });
}

std::size_t ByteSize(const DataSet& dataSet, ElementDataType type) {
    // Counts bytes in memory, not in the file: ten integers of an `IntMatrix` take 40, even if the
    // file stores them in a narrower type.
    return dataSet.ValueCount() * MemoryForm(dataSet, type).valueSize;
}

void ReadBytes(const DataSet& dataSet, ElementDataType type, void* buffer, std::size_t size) {
    const MemoryForm form(dataSet, type);
    dataSet.RequireFitsIn(form.type);
    // An item of 3 doubles has 24 bytes. A size of 32 is refused here, 16 reads the first two
    // values, and 12 fails in `ValuesIn`.
    if (size > dataSet.ValueCount() * form.valueSize) throw Failure(StatusCode::SizeMismatch);
    if (buffer == nullptr && size > 0) throw Failure(StatusCode::NullArgument, "data");
    dataSet.ReadRun(form.type, 0, form.ValuesIn(size), buffer);
}

void ReadBytes(const DataSet& dataSet, ElementDataType type, IOChunker& chunker) {
    const MemoryForm form(dataSet, type);
    dataSet.RequireFitsIn(form.type);
    // This outer guard also covers `BeginChunking` and `EndChunking`, which run outside the one in
    // `RunTransfer`. If the chunker refuses to begin, no transfer starts and `EndChunking` is not
    // called.
    GuardChunker(StatusCode::ReadFailed, [&] {
        Check(chunker.BeginChunking(dataSet.ValueCount() * form.valueSize));
        RunTransfer(chunker, StatusCode::ReadFailed, [&] { ReadChunks(dataSet, form, chunker); });
    });
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
