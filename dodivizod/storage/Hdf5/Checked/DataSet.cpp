/*
 * Checks how a stored dataset is laid out before its values are used, then moves boxes of values
 * between the file and memory. The constructor refuses data kept in other files and loads the
 * extents, from which the value count, slices and batches are derived. Reads go through one Read
 * that selects the box on both sides, while writes go in batches that end on a check of the disk.
 * SetLength must reload the extents, since the later transfers rely on them.
 */
#include "dodivizod/storage/Hdf5/Checked/DataSet.h"

#include <algorithm>
#include <array>
#include <limits>

#include "dodivizod/storage/Hdf5/Checked/ContainerFile.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr StatusCode readFailed = StatusCode::ReadFailed;
constexpr std::uint64_t batchBytes = std::uint64_t{4} << 20;
constexpr StatusCode writeFailed = StatusCode::WriteFailed;

Handle MakeDataSpace(const Shape& shape, StatusCode onFailure) {
    return Handle(Call(onFailure, H5Screate_simple, static_cast<int>(shape.size()), shape.data(), nullptr));
}

/// The part `box` of an array of the shape `shape`.
Handle Select(const Shape& shape, const DataSet::Box& box, StatusCode onFailure) {
    Handle space = MakeDataSpace(shape, onFailure);
    // A new space has everything selected, so a box of the full size needs no selection and must
    // start at zero. This also spares a scalar, which has no axes to select from.
    if (box.size != shape) {
        Call(onFailure, H5Sselect_hyperslab, *space, H5S_SELECT_SET, box.start.data(), nullptr, box.size.data(),
             nullptr);
    }
    return space;
}

/// Records are converted in two buffers, which the library would make a mebibyte each however few there are. For
/// other values the library's default list serves, and no list is made.
Handle MakeTransferList(hid_t storedType, std::uint64_t valueCount, StatusCode onFailure) {
    constexpr std::uint64_t manyRecords = 8192;
    // The count is that of the whole dataset, not of the box, so that the buffer is large enough
    // for any part of it.
    if (valueCount >= manyRecords || Call(onFailure, H5Tget_class, storedType) != H5T_COMPOUND) return {};
    Handle list(Call(onFailure, H5Pcreate, H5P_DATASET_XFER));
    // In the file a text takes twice the room of its pointer.
    const std::size_t recordSize = 2 * Call(onFailure, H5Tget_size, storedType);
    // 100 records of 40 stored bytes get 100 * 80 = 8000 bytes instead of a mebibyte. The null
    // pointers leave the allocation to the library.
    Call(onFailure, H5Pset_buffer, *list, std::min<std::size_t>(valueCount * recordSize, 1 << 20), nullptr, nullptr);
    return list;
}

hid_t OrDefault(const Handle& list) { return list ? *list : H5P_DEFAULT; }

bool IsEmpty(const Shape& shape) { return std::ranges::count(shape, 0) > 0; }

}  // namespace

// The type is read through the member, as the parameter has been moved from by then. This relies
// on dataSet_ being declared before type_.
DataSet::DataSet(Handle dataSet, ContainerFile& file)
    : dataSet_(std::move(dataSet)), file_(file), type_(Call(readFailed, H5Dget_type, *dataSet_)) {
    CheckStorage();
}

void DataSet::CheckStorage() {
    // First of all: asking for the extents of a virtual dataset would open the files that it names.
    const Handle list(Call(readFailed, H5Dget_create_plist, *dataSet_));
    const H5D_layout_t layout = Call(readFailed, H5Pget_layout, *list);
    if (layout == H5D_VIRTUAL || Call(readFailed, H5Pget_external_count, *list) > 0) {
        throw Failure(readFailed, "The data is stored in another file");
    }
    LoadExtents();
    if (layout == H5D_CHUNKED) {
        std::array<hsize_t, H5S_MAX_RANK> chunk{};
        const int rank = Call(readFailed, H5Pget_chunk, *list, H5S_MAX_RANK, chunk.data());
        if (rank != std::ssize(extents_)) throw Failure(readFailed, "The chunks do not match the data's shape");
        // Never 0, because BatchLength divides by it. Other layouts keep the initial 1.
        chunkLength_ = std::max<hsize_t>(chunk[0], 1);
    } else if (layout == H5D_COMPACT) {
        const std::size_t valueSize = std::max<std::size_t>(Call(readFailed, H5Tget_size, *type_), 1);
        // Dividing the stored size avoids a product that could overflow: 80 bytes of 8-byte values
        // hold 10, so a shape of 20 values is refused. It needs the count that LoadExtents has
        // just set.
        if (Call(readFailed, H5Dget_storage_size, *dataSet_) / valueSize < valueCount_) {
            throw Failure(readFailed, "The data is smaller than its shape");
        }
    }
}

void DataSet::LoadExtents() {
    const Handle space(Call(readFailed, H5Dget_space, *dataSet_));
    extents_.resize(static_cast<std::size_t>(Call(readFailed, H5Sget_simple_extent_ndims, *space)));
    Shape limits(extents_.size());
    Call(readFailed, H5Sget_simple_extent_dims, *space, extents_.data(), limits.data());
    // True only for a single unlimited axis; an unlimited first axis with others behind it does
    // not count.
    extendible_ = limits == Shape{H5S_UNLIMITED};

    constexpr std::uint64_t mostValues = std::numeric_limits<std::int64_t>::max() / sizeof(double);
    // Starting at 0 for empty data keeps a shape like 2^40 by 2^40 by 0 from being refused as an
    // overflow before its last axis is reached. A null space has no axes either, and would
    // otherwise count as one value like a scalar.
    valueCount_ = Call(readFailed, H5Sget_simple_extent_type, *space) == H5S_NULL || IsEmpty(extents_) ? 0 : 1;
    for (std::size_t axis = 0; axis < extents_.size(); ++axis) {
        // An unlimited axis passes, since H5S_UNLIMITED is the largest value of its type.
        if (extents_[axis] > limits[axis]) throw Failure(readFailed, "The data's shape exceeds its own limits");
        if (__builtin_mul_overflow(valueCount_, extents_[axis], &valueCount_) || valueCount_ > mostValues) {
            throw Failure(StatusCode::OutOfMemory, "The data is larger than any memory");
        }
    }
}

int DataSet::Extent(std::size_t axis) const {
    const hsize_t extent = extents_.at(axis);
    if (!std::in_range<int>(extent))
        throw Failure(readFailed, "The extent " + std::to_string(extent) + " is too large");
    return static_cast<int>(extent);
}

void DataSet::RequireFitsIn(hid_t memoryType) const { file_.RequireCanHold(memoryType, *type_); }

void DataSet::Read(hid_t memoryType, const Box& box, const Shape& arrayShape, const Shape& arrayStart,
                   void* array) const {
    if (IsEmpty(box.size)) return;
    const Handle source = Select(extents_, box, readFailed);
    // Values of the array outside this box are left as they are.
    const Handle target = Select(arrayShape, {arrayStart, box.size}, readFailed);
    const Handle transfer = MakeTransferList(*type_, valueCount_, readFailed);
    Call(readFailed, H5Dread, *dataSet_, memoryType, *target, *source, OrDefault(transfer), array);
}

void DataSet::Read(hid_t memoryType, const Box& box, void* array) const {
    Read(memoryType, box, box.size, Shape(box.size.size()), array);
}

// Splits the run into boxes. With extents 4 by 3, first 1 and count 10, it reads 2 values to
// finish row 0, then rows 1 and 2 as one box of 6, then 2 values of row 3. The run must lie within
// ValueCount().
void DataSet::ReadRun(hid_t memoryType, std::uint64_t first, std::uint64_t count, void* values) const {
    const std::size_t valueSize = Call(readFailed, H5Tget_size, memoryType);
    auto* next = static_cast<std::byte*>(values);
    while (count > 0) {
        // The largest box that starts at `first`: it spans an axis only when it spans all faster ones in full.
        Box box{Shape(extents_.size()), Shape(extents_.size(), 1)};
        std::uint64_t boxValues = 1;
        std::uint64_t position = first;
        bool spansFasterAxes = true;
        // The division is the loop's step, so it also happens after the continue below, and each
        // slower axis still gets its start.
        for (std::size_t axis = extents_.size(); axis-- > 0; position /= extents_[axis]) {
            box.start[axis] = position % extents_[axis];
            if (!spansFasterAxes) continue;
            // The box never holds more than count values, so the quotient is at least 1 and each
            // turn makes progress.
            box.size[axis] = std::min<hsize_t>(count / boxValues, extents_[axis] - box.start[axis]);
            boxValues *= box.size[axis];
            spansFasterAxes = box.size[axis] == extents_[axis];
        }
        Read(memoryType, box, next);
        next += boxValues * valueSize;
        first += boxValues;
        count -= boxValues;
    }
}

void DataSet::ReadSlices(hid_t memoryType, hsize_t first, hsize_t count, void* values) const {
    Read(memoryType, Slices(first, count), values);
}

void DataSet::ForEachBatch(const std::function<void(hsize_t, hsize_t)>& action) const {
    // Empty data must stop here, as BatchLength divides by the values in a slice.
    if (valueCount_ > 0) ForEachPiece(0, extents_.at(0), BatchLength(batchBytes), action);
}

void DataSet::WriteSlices(hid_t memoryType, hsize_t first, hsize_t count, const void* values) {
    if (valueCount_ == 0) return;
    // Counts bytes in memory, whose type may differ in size from the stored type that BatchLength
    // uses.
    const std::uint64_t sliceBytes = ValuesPerSlice() * Call(writeFailed, H5Tget_size, memoryType);
    const Handle transfer = MakeTransferList(*type_, valueCount_, writeFailed);
    // The pieces are counted from first, so they match whole chunks only if first lies on a chunk
    // boundary.
    ForEachPiece(first, count, BatchLength(batchBytes), [&](hsize_t from, hsize_t length) {
        const Box box = Slices(from, length);
        const Handle source = MakeDataSpace(box.size, writeFailed);
        const Handle target = Select(extents_, box, writeFailed);
        Call(writeFailed, H5Dwrite, *dataSet_, memoryType, *source, *target, OrDefault(transfer),
             static_cast<const std::byte*>(values) + (from - first) * sliceBytes);
        file_.RequireIntact();
    });
}

void DataSet::SetLength(hsize_t length) {
    // The library reads one length per axis, so the dataset must have a single axis.
    Call(StatusCode::General, H5Dset_extent, *dataSet_, &length);
    // Without this, a table grown from 0 rows would keep a count of 0, and WriteSlices would
    // return without writing.
    LoadExtents();
}

void DataSet::Close() {
    // Once released, the handle is not closed again by its destructor, and a second Close only
    // checks the disk.
    if (dataSet_) Call(writeFailed, H5Dclose, dataSet_.Release());
    file_.RequireIntact();
}

DataSet::Box DataSet::Slices(hsize_t first, hsize_t count) const {
    Box box{Shape(extents_.size()), extents_};
    box.start.at(0) = first;
    box.size.at(0) = count;
    return box;
}

std::uint64_t DataSet::ValuesPerSlice() const { return valueCount_ / extents_.at(0); }

hsize_t DataSet::BatchLength(std::uint64_t bytes) const {
    const std::uint64_t valueSize = std::max<std::size_t>(Call(readFailed, H5Tget_size, *type_), 1);
    // For rows of 1000 doubles in chunks of 10 rows, 4 MiB make 524288 values, 524 rows and 52
    // chunks, hence 520 rows. A chunk larger than the limit gives 0, which is raised to one chunk;
    // a length of 0 would keep ForEachPiece from ending.
    return std::max<hsize_t>(bytes / valueSize / ValuesPerSlice() / chunkLength_, 1) * chunkLength_;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
