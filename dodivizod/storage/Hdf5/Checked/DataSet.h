#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "dodivizod/storage/Hdf5/Checked/DataSetLayout.h"
#include "dodivizod/storage/Hdf5/Checked/Hdf5AttributeHelper.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

/// Calls `action(first, count)` for the `count` slices from `first` on, in pieces of `length`, the last of which may
/// be shorter. Every transfer that goes in pieces walks them so.
template <class Action>
void ForEachPiece(hsize_t first, hsize_t count, hsize_t length, Action&& action) {
    for (hsize_t done = 0; done < count; done += length) action(first + done, std::min(length, count - done));
}

/// An open dataset whose values lie in its own file and can be counted. It must end before that file is closed.
/// Reads fail with `ReadFailed` and writes with `WriteFailed`.
///
/// A slice is one step along the first axis: a byte, a row or a frame.
class DataSet {
public:
    /// A box of values.
    struct Box {
        Shape start;
        Shape size;
    };

    DataSet(Handle dataSet, ContainerFile& file);

    Hdf5AttributeHelper Attributes() const { return {*dataSet_, file_}; }
    hid_t StoredType() const { return *type_; }
    const Shape& Extents() const { return extents_; }
    /// Small enough to be multiplied by the size of a number.
    std::uint64_t ValueCount() const { return valueCount_; }
    bool IsExtendible() const { return extendible_; }
    /// The extent along `axis`; it fails when an `int` cannot hold it.
    int Extent(std::size_t axis) const;

    /// Fails unless `memoryType` can hold every stored value. Comes before any read, which would convert in silence.
    void RequireFitsIn(hid_t memoryType) const;
    /// Reads `box` into an array of the shape `arrayShape`, where it starts at `arrayStart`.
    void Read(hid_t memoryType, const Box& box, const Shape& arrayShape, const Shape& arrayStart, void* array) const;
    /// Reads `box` into an array of its own size.
    void Read(hid_t memoryType, const Box& box, void* array) const;
    /// Reads `count` values that follow each other when the last axis runs fastest.
    void ReadRun(hid_t memoryType, std::uint64_t first, std::uint64_t count, void* values) const;
    void ReadSlices(hid_t memoryType, hsize_t first, hsize_t count, void* values) const;

    /// Calls `action` with each batch of whole chunks and a few mebibytes, in order.
    void ForEachBatch(const std::function<void(hsize_t first, hsize_t count)>& action) const;
    /// Writes in batches as `ForEachBatch` gives them, and stops soon after the disk has failed.
    void WriteSlices(hid_t memoryType, hsize_t first, hsize_t count, const void* values);
    void WriteAll(hid_t memoryType, const void* values) { WriteSlices(memoryType, 0, extents_.at(0), values); }
    /// Gives a table this many rows.
    void SetLength(hsize_t length);
    /// Writes the chunks that the library still holds. Only its success says that they were stored.
    void Close();

private:
    void LoadExtents();
    void CheckStorage();
    Box Slices(hsize_t first, hsize_t count) const;
    std::uint64_t ValuesPerSlice() const;
    /// Whole chunks of about `bytes`, and at least one.
    hsize_t BatchLength(std::uint64_t bytes) const;

    Handle dataSet_;
    ContainerFile& file_;
    Handle type_;
    Shape extents_;
    std::uint64_t valueCount_ = 0;
    bool extendible_ = false;
    hsize_t chunkLength_ = 1;
};

}  // namespace Vosk::Dodivizod::Storage::Hdf5
