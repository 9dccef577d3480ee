#pragma once

#include <optional>

#include "dodivizod/storage/FixedHeader/FixedHeaderAcquisitionElement.h"
#include "dodivizod/storage/Legacy/LegacySwliDataAttributes.h"

namespace Vosk::Dodivizod::Storage::Legacy {

/// The acquisition of a SWLI file. Its blocks have the header's byte order. A value of the combined block has the
/// peak frame, signed, in its upper half and the contrast, unsigned, in its lower half.
///
/// Only the mask and the peak frame of its own block can mark a point as having no data. The other maps are refused
/// when they hold such a point, since every value that they store reads as valid.
class LegacyAcquisitionElement final : public FormatElement<FixedHeaderAcquisitionElement, LegacySwliDataAttributes> {
public:
    using FormatElement::FormatElement;

private:
    using FormatElement::ReadDataWindow;

    void ReadDataWindow(const ItemRead<IntMatrix2D>& read) const override;
    void ReadDataWindow(const ItemRead<FrameBuffer>& read) const override;
    void ValidateForWrite(const AcquisitionData& data) const override;
    void UpdateHeader(const AcquisitionData& data, std::uint64_t fileSize) override;
    void WriteBlocks(const AcquisitionData& data, OutputStream& out) override;

    void RequireVersionHolds(const AcquisitionData& data) const;
    /// Without a `noDataCode`, a map with a point without data is refused.
    template <class Stored>
    void RequireValuesFit(const char* name, const IntMatrix2D* map, std::optional<Stored> noDataCode = {}) const;
    template <class Stored>
    void WriteMap(OutputStream& out, const char* name, const IntMatrix2D* map) const;
    void WriteCombined(OutputStream& out, const IntMatrix2D& peakFrame, const IntMatrix2D& contrast) const;

    template <class Stored, class Target, class Rule>
    void ReadBlock(const ItemRead<Target>& read, Rule rule) const;
    template <class Stored, class Data, class Rule>
    void WriteBlock(OutputStream& out, const Data& data, Rule rule) const;
};

}  // namespace Vosk::Dodivizod::Storage::Legacy
