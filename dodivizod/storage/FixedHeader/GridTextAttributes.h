#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dodivizod/storage/FixedHeader/FixedHeaderDataAttributes.h"

namespace Vosk::Dodivizod::Storage {

/// The header of a text file that holds one surface as a grid of numbers, from behind the header to the end of the
/// file. The grid is the whole camera window and has no origin, so a surface comes back at row 0, column 0.
class GridTextAttributes : public FixedHeaderDataAttributes {
public:
    std::optional<DataInfo> GetDataInfo(std::string_view name) const final;
    Window2D GetCameraWindow() const final;
    /// Takes the size. Once the header is in the file, another one fails with `NotSupported`: it would shear the rows.
    void SetCameraWindow(const Window2D& window) final;

    /// Enters the length of the grid's text, which the header does not state.
    void SetDataSize(std::uint64_t bytes) { dataSize_ = bytes; }

protected:
    /// The names of the fields that hold the grid's size; constant texts.
    struct SizeFields {
        std::string_view width;
        std::string_view height;
    };

    /// The size cannot be set by name either once the header is in the file.
    GridTextAttributes(const Access& access, const HeaderTables& tables, std::size_t imageSize, SizeFields size);

    /// Enters the size of a surface that is to be written. One without cells fails with `WriteFailed`.
    void PutGrid(const Window2D& surface);

private:
    // A grid of no size could not be read back.
    bool PrepareHeaderWithoutData() final { return false; }

    void PutSize(const Window2D& window);

    SizeFields size_;
    std::uint64_t dataSize_ = 0;
};

}  // namespace Vosk::Dodivizod::Storage
