#pragma once

#include <memory>
#include <string>

#include "dodivizod/storage/FixedHeader/FixedHeaderDataFiler.h"
#include "dodivizod/storage/FixedHeader/TextReader.h"

namespace Vosk::Dodivizod::Storage {

/// The filer of a text format whose file is one measurement of the class `Element`.
template <class Element>
class SingleMeasurementFiler : public FixedHeaderDataFiler {
protected:
    using FixedHeaderDataFiler::FixedHeaderDataFiler;

    /// Whether the file begins as this format's do. Fails with `ShortRead` when it ends before that can be told.
    virtual bool Recognises(TextReader& start) const = 0;

private:
    DataElementCategory GetNextElementType(const File& file, std::uint64_t offset) const final {
        TextReader start(file, offset);
        return Recognises(start) ? DataElementCategory::Measurement : DataElementCategory::Unknown;
    }

    // The base has refused a second measurement, and there is never a sequence to be a parent.
    void CheckConfiguration(DataElement* /*parent*/, std::uint32_t elementType) final {
        if (elementType != DataElementCategory::Measurement)
            throw Failure(StatusCode::InvalidContent, "Supported configurations: One Measurement");
    }

    std::unique_ptr<DataElementBase> NewDataElement(const std::string& name, int groupNumber,
                                                    std::uint32_t /*elementType*/,
                                                    const std::string& /*subType*/) final {
        return std::make_unique<Element>(*this, name, groupNumber);
    }
};

}  // namespace Vosk::Dodivizod::Storage
