/*
 * Checks texts and rescales numbers with units before they are stored. Numbers are brought to the
 * base unit of their converter, and texts are either passed on unchanged or refused.
 */
#include "dodivizod/storage/Hdf5/StorableValue.h"

#include <cmath>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/Core/UnitConverterRecord.h"
#include "dodivizod/storage/Core/UnitMatching.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

bool IsStorableText(std::string_view text) {
    // Without a zero, both searches give `npos` and the text passes. "ab\0\0" passes as well,
    // while "a\0b" fails at its last character.
    return text.find_first_not_of('\0', text.find('\0')) == std::string_view::npos;
}

double ScaleToBaseUnit(const UnitConverter& converter) {
    const double slope = converter.GetSlopeToBaseUnit(converter.GetUnit());
    // Refuses zero, subnormal, infinite and NaN slopes, whose reciprocal would be useless as a
    // factor. A slope of 1000 gives 0.001.
    if (!std::isnormal(slope)) throw Failure(StatusCode::UnsuitableConverter);
    return 1.0 / slope;
}

AttributeValue ToStorableValue(const AttributeValue& value) {
    if (const auto* const number = std::get_if<UnitNumber>(&value)) {
        const UnitConverter& converter = RequireConverter(number->GetUnitManager());
        UnitConverterRecord record;
        record.Set(converter);
        return UnitNumber(number->GetValue() * ScaleToBaseUnit(converter), record.MakeUnitConverter());
    }
    const auto* const narrow = std::get_if<std::string>(&value);
    const auto* const wide = std::get_if<std::wstring>(&value);
    if ((narrow != nullptr && !IsStorableText(*narrow)) ||
        (wide != nullptr && !IsStorableText(ToNarrowString(*wide)))) {
        throw Failure(StatusCode::TextConversion, "The text holds a zero character");
    }
    return value;
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
