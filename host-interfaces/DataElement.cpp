/*
 * Converts the two enumerations of an element to and from the texts that files store. A value is
 * the index of its text, so each table must keep the order and the numbers of its enumeration.
 */
#include "host-interfaces/DataElement.h"

#include <array>

#include "host-interfaces/Text.h"

namespace Vosk::Dodivizod::Analysis {
namespace {

using Texts = std::array<std::string, 6>;

// Neither table is ever destroyed: a filer that a static object closes at exit still needs them.
const Texts& CategoryTexts() {
    static const auto* const texts =
        new Texts{"Unknown", "Measurement", "Acquisition", "Sequence", "SystemCharacterization", "VolantrixSignal"};
    return *texts;
}

// The texts are not the enumerators' spellings: DoubleMatrix, value 1, is stored as
// "DoubleMatrix2D" and Frames, value 3, as "FrameBuffer".
const Texts& DataTypeTexts() {
    static const auto* const texts =
        new Texts{"Missing", "DoubleMatrix2D", "IntMatrix2D", "FrameBuffer", "Blob", "Image"};
    return *texts;
}

// A value past the table, such as 6, gets the text at index 0.
const std::string& TextOf(const Texts& texts, std::uint32_t value) { return texts[value < texts.size() ? value : 0]; }

// "blob" gives 4 in the data type table; a text that matches nothing gives 0, just as the first
// entry does.
std::uint32_t ValueOf(const Texts& texts, const std::string& text) {
    for (std::uint32_t value = 0; value < texts.size(); ++value) {
        if (EqualsIgnoringCase(texts[value], text)) return value;
    }
    return 0;
}

}  // namespace

DataElement::~DataElement() = default;

const std::string& DataElement::ToString(DataElementCategory category) { return TextOf(CategoryTexts(), category); }

const std::string& DataElement::ToString(ElementDataType type) { return TextOf(DataTypeTexts(), type); }

DataElementCategory DataElement::ToDataElementCategory(const std::string& text) {
    return static_cast<DataElementCategory>(ValueOf(CategoryTexts(), text));
}

ElementDataType DataElement::ToElementDataType(const std::string& text) {
    return static_cast<ElementDataType>(ValueOf(DataTypeTexts(), text));
}

}  // namespace Vosk::Dodivizod::Analysis
