#include "dodivizod/storage/Ascii/AsciiMeasurementElement.h"

#include <algorithm>

namespace Vosk::Dodivizod::Storage::Ascii {
namespace {

using Classic::HasCells;
using Classic::noIntensity;

/// Writes one block from the stream's position on.
class BlockWriter {
public:
    explicit BlockWriter(OutputStream& out) : out_(out), start_(out.Position()) {}

    /// Writes `rule` of each value of a matrix or a frame buffer, a row at a time after the rule's check of it.
    template <class Data, class Rule>
    void WriteValues(const Data& data, Rule rule) {
        ForEachRow(data, [&](auto row) {
            RequireValuesStorable(rule, row);
            for (const auto value : row) WriteValue(rule(value));
        });
    }

    /// Enters the block in the header and writes its closing line.
    void WriteBlockEnd(AsciiDataAttributes& header, const Block& block) {
        header.PutBlock(block, start_, out_.Position());
        if (valuesInLine_ > 0) out_.Write(lineEnd);
        out_.Write(Classic::closingLine);
    }

private:
    static constexpr int valuesPerLine = 10;

    void WriteValue(std::int32_t value) {
        out_.WriteInteger(value);
        out_.Write(" ");
        if (++valuesInLine_ < valuesPerLine) return;
        out_.Write(lineEnd);
        valuesInLine_ = 0;
    }

    OutputStream& out_;
    std::uint64_t start_;
    int valuesInLine_ = 0;
};

template <class Target>
std::uint64_t BlockEnd(const ItemRead<Target>& read) {
    return read.info.dataPosition + read.info.fileDataSize;
}

/// The header gives the count of a block's values, so a value behind them is as much damage as a missing one: it
/// would mean that the window or the frames are not what the header says.
template <class Target>
void RequireBlockEnd(TextReader& rest, const ItemRead<Target>& read) {
    if (rest.SkipWhitespace() && rest.Position() < BlockEnd(read))
        throw Failure(StatusCode::ReadFailed, "There was more data than expected");
}

}  // namespace

void AsciiMeasurementElement::ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const {
    TextReader rest = read.FromText<std::int32_t>(HeightRule(read));
    RequireBlockEnd(rest, read);
}

void AsciiMeasurementElement::ReadDataWindow(const ItemRead<IntMatrix2D>& read) const {
    TextReader rest = read.FromText<std::uint16_t>(
        ScaleBelowLimit<std::uint16_t, std::int32_t>{noIntensity, read.scale, read.target.NoData()});
    // The intensity is the first of the block's frames. The others are only counted, so that a block which does not
    // hold the frames that its header gives is still refused: their values reach no target of this read, and one
    // that is no number is refused by the read of the frames, which converts them.
    const int frames = std::max(Header().Get<int>("ac_n_buckets"), 1);
    const auto others = static_cast<std::uint64_t>(frames - 1) * read.info.dataWindow.CellCount();
    if (rest.SkipIntegers(others, BlockEnd(read)) < others)
        throw Failure(StatusCode::ReadFailed, "There was less data than expected");
    RequireBlockEnd(rest, read);
}

void AsciiMeasurementElement::ReadDataWindow(const ItemRead<FrameBuffer>& read) const {
    // A value that the target's pixel cannot hold is saturated too, so that it does not wrap to a dark one.
    const double firstTooLarge = (1 << 8 * read.target.GetBytesPerPixel()) / read.scale;
    TextReader rest = read.FromText<std::uint16_t>(
        RaisePixel(read, static_cast<std::uint16_t>(std::min<double>(firstTooLarge, noIntensity))));
    RequireBlockEnd(rest, read);
}

void AsciiMeasurementElement::WriteBlocks(const MeasurementData& data, OutputStream& out) {
    BlockWriter intensities(out);
    if (HasCells(data.intensity)) intensities.WriteValues(*data.intensity, IntensityRule(*data.intensity));
    if (HasCells(data.frameBuffer)) {
        // The frames' top value marks a pixel without data, and the block has its own code for that.
        const int top = data.frameBuffer->GetMaxValue();
        intensities.WriteValues(*data.frameBuffer,
                                PixelWithinResolution(names::frameBuffer, *data.frameBuffer,
                                                      [top](int pixel) { return pixel < top ? pixel : noIntensity; }));
    }
    intensities.WriteBlockEnd(Header(), intensityBlock);

    BlockWriter counts(out);
    if (HasCells(data.surface)) counts.WriteValues(*data.surface, CountRule(*data.surface));
    counts.WriteBlockEnd(Header(), phaseBlock);
}

}  // namespace Vosk::Dodivizod::Storage::Ascii
