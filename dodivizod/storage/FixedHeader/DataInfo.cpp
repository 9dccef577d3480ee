/*
 * Works out how many bytes a header's claimed data shape needs, checks that against the file and
 * the item's block, and turns a partial read into counts of values to skip. The size checks rest
 * on `BytesAt`, which refuses a shape whose size cannot be computed.
 */
#include "dodivizod/storage/FixedHeader/DataInfo.h"

#include <string>

#include "dodivizod/storage/Core/Failure.h"

namespace Vosk::Dodivizod::Storage {
namespace {

std::string Shape(const DataInfo& info) {
    const Window2D& window = info.dataWindow;
    return std::to_string(info.frameCount) + " x " + std::to_string(window.Height()) + " x " +
           std::to_string(window.Width()) + " values from row " + std::to_string(window.RowStart()) + ", column " +
           std::to_string(window.ColumnStart());
}

}  // namespace

std::uint64_t DataInfo::BytesAt(std::uint64_t bytesPerValue) const {
    std::int64_t bytes = 0;
    if (!dataWindow.IsWellFormed() || frameCount < 0 ||
        __builtin_mul_overflow(dataWindow.CellCount(), frameCount, &bytes) ||
        __builtin_mul_overflow(bytes, bytesPerValue, &bytes)) {
        throw Failure(StatusCode::InvalidContent, "The header claims " + Shape(*this));
    }
    return static_cast<std::uint64_t>(bytes);
}

void DataInfo::RequireStored(std::string_view name, std::uint64_t fileSize) const {
    if (form == Form::Sparse || BytesAt(1) == 0) return;
    // A text value needs a digit and a separator, except that the last needs no separator: 10
    // values take at least 19 bytes.
    const std::uint64_t needed = form == Form::Binary ? BytesAt(elementSize) : BytesAt(2) - 1;
    const auto refuse = [&](StatusCode code, const char* holder, std::uint64_t size) {
        return Failure(code, "The header claims " + Shape(*this) + " for " + std::string(name) + ", which take " +
                                 std::to_string(needed) + " bytes from offset " + std::to_string(dataPosition) + "; " +
                                 holder + " has " + std::to_string(size));
    };
    // The position is compared first, since the unsigned subtraction would wrap for one beyond the
    // end of the file.
    if (dataPosition > fileSize || needed > fileSize - dataPosition)
        throw refuse(StatusCode::ShortRead, "the file", fileSize);
    if (needed > fileDataSize) {
        throw refuse(form == Form::Binary ? StatusCode::InvalidContent : StatusCode::ShortRead, "its block",
                     fileDataSize);
    }
}

// With 8 rows of 10 values and a part of 3 rows by 4 columns from row 2, column 3, the skips are
// 23 before, 6 between rows and 33 after: 23 + 3 * 4 + 2 * 6 + 33 = 80, the whole frame.
Selection::Selection(const Window2D& dataWindow, const Window2D& part) : validWindow(part) {
    const auto values = [&](std::int64_t rows, std::int64_t columns) {
        return static_cast<std::uint64_t>(rows * dataWindow.Width() + columns);
    };
    leadingSkip = values(part.RowStart() - dataWindow.RowStart(), part.ColumnStart() - dataWindow.ColumnStart());
    rowSkip = values(1, -part.Width());
    trailingSkip = values(dataWindow.RowEnd() - part.RowEnd(), dataWindow.ColumnEnd() - part.ColumnEnd());
}

}  // namespace Vosk::Dodivizod::Storage
