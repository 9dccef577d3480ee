#pragma once

#include <cstdint>
#include <limits>

#include "dodivizod/storage/Ascii/AsciiDataAttributes.h"
#include "dodivizod/storage/Classic/ClassicMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::Ascii {

/// To the file: a height is scaled and cut toward zero. One that was read as a whole count can come back a few
/// roundings below it; the margin keeps each copy of a file from losing that count.
struct TruncateToCount : ScaleAndTruncate<std::int32_t, double> {
    static constexpr double margin = 8 * std::numeric_limits<double>::epsilon();

    TruncateToCount(double countsPerUnit, std::int32_t noDataCode)
        : ScaleAndTruncate{countsPerUnit * (1 + margin), std::numeric_limits<double>::max(), noDataCode} {}
};

/// The measurement of an ASCII file. Its blocks are decimal numbers, ten to a line across rows and frames.
class AsciiMeasurementElement final : public Classic::ClassicMeasurementElement<AsciiDataAttributes, TruncateToCount> {
public:
    using ClassicMeasurementElement::ClassicMeasurementElement;

private:
    void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const override;
    void ReadDataWindow(const ItemRead<IntMatrix2D>& read) const override;
    void ReadDataWindow(const ItemRead<FrameBuffer>& read) const override;
    void WriteBlocks(const MeasurementData& data, OutputStream& out) override;
};

}  // namespace Vosk::Dodivizod::Storage::Ascii
