/*
 * Keeps the width and height of a text grid in two header fields and derives from them both the
 * camera window and the description by which the surface is read. A size enters through `PutGrid`
 * or `SetCameraWindow`, and both store it through `PutSize`; the length of the text is held beside
 * the fields, in `dataSize_`.
 */
#include "dodivizod/storage/FixedHeader/GridTextAttributes.h"

#include <algorithm>
#include <array>

#include "dodivizod/storage/Core/Names.h"

namespace Vosk::Dodivizod::Storage {

GridTextAttributes::GridTextAttributes(const Access& access, const HeaderTables& tables, std::size_t imageSize,
                                       SizeFields size)
    : FixedHeaderDataAttributes(access, tables, imageSize), size_(size) {
    FixOnceInFile(std::array{size.width, size.height});
}

std::optional<DataInfo> GridTextAttributes::GetDataInfo(std::string_view name) const {
    if (name != names::surface) return std::nullopt;
    DataInfo info{.type = ElementDataType::DoubleMatrix,
                  .dataWindow = GetCameraWindow(),
                  .form = DataInfo::Form::Text,
                  .elementSize = sizeof(double),
                  .dataPosition = HeaderEnd(),
                  // A file that ends with its header still claims a surface, and reading that must say what is missing.
                  .fileDataSize = std::max<std::uint64_t>(dataSize_, 1)};
    info.memoryDataSize = info.BytesAt(sizeof(double));
    return info;
}

Window2D GridTextAttributes::GetCameraWindow() const { return {0, 0, Get<int>(size_.width), Get<int>(size_.height)}; }

void GridTextAttributes::SetCameraWindow(const Window2D& window) {
    // Only the extent counts: a 4 by 3 window at any origin equals a stored 4 by 3, and is
    // accepted before the header's state matters.
    if (Window2D(0, 0, window.Width(), window.Height()) == GetCameraWindow()) return;
    RequireNewHeader();
    PutSize(window);
}

void GridTextAttributes::PutGrid(const Window2D& surface) {
    // Checked before `PutSize`, so a refused surface leaves the size fields as they were.
    if (surface.IsEmpty()) throw Failure(StatusCode::WriteFailed, "The file format cannot hold an empty surface");
    PutSize(surface);
}

void GridTextAttributes::PutSize(const Window2D& window) {
    Put(size_.width, window.Width());
    Put(size_.height, window.Height());
}

}  // namespace Vosk::Dodivizod::Storage
