/*
 * Turns a dataset's layout and the compression settings into the property list it is created with.
 * The chunk shape is worked out first, because the choice between Szip and Deflate depends on it.
 */
#include "dodivizod/storage/Hdf5/Checked/DataSetLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr StatusCode failed = StatusCode::General;

/// The library's default chunk cache. A chunk that fits it is read only once by any program.
constexpr hsize_t chunkCacheBytes = hsize_t{1} << 20;

hsize_t Product(const Shape& shape) { return std::reduce(shape.begin(), shape.end(), hsize_t{1}, std::multiplies()); }

// With 8-byte values the cache holds 131072. Slices of 100 values, 10000 of them, give chunks of
// 1310 by 100. Slices of 512 by 512 are too large, so each chunk takes one slice and the two other
// axes share the room: the root of 131072 is 362, giving 1 by 362 by 362.
Shape ComputeChunkDims(const DataSetLayout& layout) {
    const hsize_t valuesInCache = chunkCacheBytes / Call(failed, H5Tget_size, layout.fileType);
    Shape chunk = layout.shape;
    if (Product(chunk) < valuesInCache) return chunk;

    const bool sliced = layout.kind == DataSetLayout::Slices;
    if (sliced) chunk[0] = 1;
    if (Product(chunk) < valuesInCache) {
        chunk[0] = std::min(valuesInCache / Product(chunk), layout.shape[0]);
        return chunk;
    }
    const auto sharingAxes = static_cast<double>(chunk.size() - (sliced ? 1 : 0));
    const auto side = static_cast<hsize_t>(std::exp(std::log(static_cast<double>(valuesInCache)) / sharingAxes));
    // The lower bound keeps every axis at 1 or more, and the upper one keeps a chunk within the
    // data.
    for (hsize_t& extent : chunk) extent = std::clamp<hsize_t>(side, 1, extent);
    return chunk;
}

bool SuitsSzip(const DataSetLayout& layout, const Shape& chunk, unsigned pixelsPerBlock) {
    const H5T_class_t typeClass = Call(failed, H5Tget_class, layout.fileType);
    // The library refuses a chunk that does not fill one block.
    return (typeClass == H5T_INTEGER || typeClass == H5T_FLOAT) &&
           std::reduce(layout.shape.begin(), layout.shape.end()) > pixelsPerBlock && Product(chunk) >= pixelsPerBlock;
}

}  // namespace

Handle MakeDataSetCreatePropList(const DataSetLayout& layout, const Compression& compression) {
    Handle list(Call(failed, H5Pcreate, H5P_DATASET_CREATE));
    // The library needs chunks both for filters and for a dataset without a size limit.
    const bool chunked = layout.kind == DataSetLayout::Table || compression.Count() > 0;
    if (!chunked || Product(layout.shape) == 0) return list;

    const Shape chunk = ComputeChunkDims(layout);
    Call(failed, H5Pset_chunk, *list, static_cast<int>(chunk.size()), chunk.data());
    const std::optional<Compression::Szip>& szip = compression.SzipSetting();
    // At most one filter is set. Szip goes first, and Deflate steps in where Szip does not suit
    // the data, as with records.
    if (szip && SuitsSzip(layout, chunk, szip->pixelsPerBlock)) {
        const unsigned option = szip->nearestNeighbour ? H5_SZIP_NN_OPTION_MASK : H5_SZIP_EC_OPTION_MASK;
        Call(failed, H5Pset_szip, *list, option, szip->pixelsPerBlock);
    } else if (compression.DeflateLevel()) {
        Call(failed, H5Pset_deflate, *list, *compression.DeflateLevel());
    }
    return list;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
