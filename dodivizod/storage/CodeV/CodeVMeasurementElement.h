#pragma once

#include <cstdint>

#include "dodivizod/storage/CodeV/CodeVDataAttributes.h"
#include "dodivizod/storage/FixedHeader/FixedHeaderMeasurementElement.h"

namespace Vosk::Dodivizod::Storage::CodeV {

/// The measurement of a CODE V file: a surface, as counts of which the header's scale make one wave. They are
/// written ten to a line, in eight columns each, and read with any white space between them.
class CodeVMeasurementElement final : public FormatElement<FixedHeaderMeasurementElement, CodeVDataAttributes> {
public:
    using FormatElement::FormatElement;

private:
    void ReadDataWindow(const ItemRead<DoubleMatrix2D>& read) const override;
    void ValidateForWrite(const MeasurementData& data) const override { RequireSurfaceInWaves(data); }
    void UpdateHeader(const MeasurementData& data) override;
    void WriteBlocks(const MeasurementData& data, OutputStream& out) override;

    ScaleAndRound<std::int64_t> CountRule(const DoubleMatrix2D& surface) const;
};

}  // namespace Vosk::Dodivizod::Storage::CodeV
