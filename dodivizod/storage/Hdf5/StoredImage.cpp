/*
 * Stores an interleaved image of three bytes per pixel from the caller's memory as an HDF5
 * dataset, and copies it back. ImageItem checks its arguments at once but only captures the
 * pointer, so the pixels must stay alive until the returned item's write callback has run.
 * GetImageInfo gives the geometry that ReadStoredImage demands back exactly. Both directions go
 * through a temporary buffer per batch of rows, so a swap of red and blue on a write leaves the
 * caller's image as it was.
 */
#include "dodivizod/storage/Hdf5/StoredImage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "dodivizod/storage/Hdf5/ContainerNames.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {
namespace {

constexpr std::size_t pixelSize = 3;

constexpr auto imageClassAttributes = std::to_array<std::pair<const char*, std::string_view>>({
    {"CLASS", "IMAGE"},
    {"IMAGE_VERSION", "1.2"},
    {"INTERLACE_MODE", "INTERLACE_PIXEL"},
    {"IMAGE_COLORMODEL", "RGB"},
    {"IMAGE_SUBCLASS", "IMAGE_TRUECOLOR"},
});

void SwapRedBlue(std::span<std::byte> pixels) {
    // The span must hold whole pixels, or the last step would reach past its end. Bytes 1 2 3 4 5
    // 6 become 3 2 1 6 5 4.
    for (std::size_t red = 0; red < pixels.size(); red += pixelSize) std::swap(pixels[red], pixels[red + 2]);
}

int StoredHeight(const DataSet& dataSet) {
    // With the rank settled here, callers may use extents 1 and 2 without a check of their own.
    if (dataSet.Extents().size() != 3) throw Failure(StatusCode::ReadFailed, "Invalid Image data shape (not 3D array)");
    return dataSet.Extent(0);
}

void RequireStoredGeometry(const DataSet& dataSet, const ImageGeometry& geometry) {
    const Hdf5AttributeHelper attributes = dataSet.Attributes();
    // An absent attribute counts as 0, so it fails the comparison below unless the caller passed 0
    // as well.
    const auto stored = [&](const char* name) { return attributes.Has(name) ? attributes.ReadInt(name) : 0; };
    const auto require = [](bool holds, const char* message) {
        if (!holds) throw Failure(StatusCode::ReadFailed, message);
    };
    require(geometry.height == StoredHeight(dataSet),
            "The height parameter does not match the height of the stored data");
    require(geometry.stride == stored(names::imageStride),
            "The stride parameter does not match the stride of the original image");
    require(geometry.width == stored(names::imageWidth),
            "The width parameter does not match the width of the original image");

    // Agreement with the attributes does not show that they suit the dataset, and the copies rely
    // on that. Rows of 10 stored pixels need a stride of at least 30: 32 / 3 gives 10 and passes,
    // 29 / 3 gives 9 and is refused.
    const int pixels = dataSet.Extent(1);
    require(dataSet.Extents()[2] == pixelSize && geometry.width >= 0 && geometry.width <= pixels &&
                geometry.stride >= 0 && pixels <= geometry.stride / int{pixelSize},
            "The stored rows do not fit the image's width and stride");
}

}  // namespace

NewItem ImageItem(const void* data, const ImageGeometry& geometry, bool swapRedBlue) {
    if (data == nullptr) throw Failure(StatusCode::NullArgument, "data.data");
    if (geometry.width < 0) throw Failure(StatusCode::InvalidArgument, "width");
    if (geometry.height < 0) throw Failure(StatusCode::InvalidArgument, "height");
    // The product is taken in 64 bits, since three times a large width overflows an int. Passing
    // this also makes the stride non-negative for the cast below.
    if (geometry.stride < std::int64_t{pixelSize} * geometry.width)
        throw Failure(StatusCode::InvalidArgument, "stride");

    const auto stride = static_cast<std::size_t>(geometry.stride);
    // Only whole pixels are stored: a stride of 32 gives rows of 30 bytes, and the attribute still
    // records 32.
    const std::size_t rowSize = stride / pixelSize * pixelSize;
    const auto write = [=](DataSet& dataSet, std::int32_t groupNumber) {
        dataSet.ForEachBatch([&](hsize_t first, hsize_t count) {
            std::vector<std::byte> rows(count * rowSize);
            for (std::size_t row = 0; row < count; ++row) {
                std::copy_n(static_cast<const std::byte*>(data) + (first + row) * stride, rowSize,
                            &rows[row * rowSize]);
            }
            if (swapRedBlue) SwapRedBlue(rows);
            dataSet.WriteSlices(NumberType<std::uint8_t>(), first, count, rows.data());
        });
        const Hdf5AttributeHelper attributes = dataSet.Attributes();
        for (const auto& [name, text] : imageClassAttributes) attributes.WriteFixedText(name, text);
        attributes.WriteValue(names::groupNumber, groupNumber);
        attributes.WriteValue(names::imageStride, geometry.stride);
        attributes.WriteValue(names::imageWidth, geometry.width);
    };
    const Shape shape = {static_cast<hsize_t>(geometry.height), stride / pixelSize, pixelSize};
    return {ElementDataType::Image, {NumberType<std::uint8_t>(), shape, DataSetLayout::Slices}, write, {}};
}

void ReadStoredImage(const DataSet& dataSet, void* buffer, const ImageGeometry& geometry, bool swapRedBlue) {
    RequireStoredGeometry(dataSet, geometry);
    dataSet.RequireFitsIn(NumberType<std::uint8_t>());
    const std::size_t rowSize = dataSet.Extents()[1] * pixelSize;
    dataSet.ForEachBatch([&](hsize_t first, hsize_t count) {
        // Tested only when there is a batch to copy, so a read without batches accepts a null
        // buffer.
        if (buffer == nullptr) throw Failure(StatusCode::NullArgument, "buffer");
        std::vector<std::byte> rows(count * rowSize);
        dataSet.ReadSlices(NumberType<std::uint8_t>(), first, count, rows.data());
        for (std::size_t row = 0; row < count; ++row) {
            // Rows land at the caller's stride. With a stride of 32, the last two bytes of each
            // row are left untouched.
            std::byte* const target =
                static_cast<std::byte*>(buffer) + (first + row) * static_cast<std::size_t>(geometry.stride);
            std::copy_n(&rows[row * rowSize], rowSize, target);
            if (swapRedBlue) SwapRedBlue({target, static_cast<std::size_t>(geometry.width) * pixelSize});
        }
    });
}

ImageGeometry GetImageInfo(const DataSet& dataSet) {
    const int height = StoredHeight(dataSet);
    const Hdf5AttributeHelper attributes = dataSet.Attributes();
    return {attributes.ReadInt(names::imageWidth), height, attributes.ReadInt(names::imageStride)};
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
