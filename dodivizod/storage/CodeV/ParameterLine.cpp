/*
 * Turns the text line ahead of a grid into a `ParameterLine` and back. `Parse` takes words off the
 * front of one string view; it handles a type token itself and hands other tokens to `ApplyToken`,
 * which takes their arguments off the same view. The checks on the result wait until the view is
 * used up, since a missing token shows only then. `Format` takes the type's token from the table
 * that `Parse` searches, so the two agree on the numbers.
 */
#include "dodivizod/storage/CodeV/ParameterLine.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dodivizod/storage/Core/Failure.h"
#include "dodivizod/storage/Core/Strings.h"
#include "dodivizod/storage/FixedHeader/WrittenText.h"

namespace Vosk::Dodivizod::Storage::CodeV {
namespace {

constexpr std::size_t longestToken = 511;
/// In the order of the types' numbers.
constexpr std::array typeTokens = {"WFR", "SUR", "FIL"};

[[noreturn]] void Refuse(const std::string& message) { throw Failure(StatusCode::InvalidContent, message); }

// The type of `target` picks the number that is parsed: 32-bit for GRD, 64-bit for NDA, floating
// for WVL and SSZ. Without a number the target keeps its value.
template <class T>
bool ConsumeArgument(std::string_view& line, T& target) {
    const std::optional<T> number = ConsumeNumberWord<T>(line);
    if (!number) return false;
    target = *number;
    return true;
}

/// Acts on any token but a type's, and takes its arguments off `line`.
void ApplyToken(const std::string& token, std::string_view& line, ParameterLine& parameters) {
    const auto is = [&](std::string_view name) { return EqualsIgnoringCase(token, name); };
    // Tested before the names, so that an overlong token fails as `ShortRead` and not as an
    // unknown token: 511 characters pass, 512 do not.
    if (token.size() > longestToken)
        throw Failure(StatusCode::ShortRead,
                      "A token of the parameter line is longer than " + std::to_string(longestToken) + " characters");
    if (is("P_EOF")) throw Failure(StatusCode::ShortRead, "The parameter line ends the file with " + token);
    if (is("ZFR") || is("ZRN")) Refuse("File contains zernike polynominals, not grid data");

    if (is("GRD")) {
        if (!ConsumeArgument(line, parameters.sizeX) || !ConsumeArgument(line, parameters.sizeY))
            Refuse("Invalid parameters for token '" + token + "' - extected two integers");
    } else if (is("WVL") || is("SSZ")) {
        // Both fields are doubles, so the conditional yields the field itself and the number is
        // written straight into it.
        if (!ConsumeArgument(line, is("WVL") ? parameters.wavelength : parameters.scale))
            Refuse("Invalid parameter for token '" + token + "' - extected floating point number");
    } else if (is("NDA")) {
        if (!ConsumeArgument(line, parameters.noData))
            Refuse("Invalid parameter for token '" + token + "' - extected integer");
    } else {
        Refuse("Unknown token: " + token);
    }
}

}  // namespace

ParameterLine ParameterLine::Parse(std::string_view line) {
    ParameterLine parameters;
    int types = 0;
    for (std::string_view token = ConsumeWord(line); !token.empty(); token = ConsumeWord(line)) {
        const auto* const found =
            std::ranges::find_if(typeTokens, [&](const char* name) { return EqualsIgnoringCase(token, name); });
        if (found != typeTokens.end()) {
            // The position in the table is the type's number: "SUR" is found at 1. The count is
            // needed besides, because `type` starts as 1 and cannot show whether a token set it.
            parameters.type = static_cast<std::int32_t>(found - typeTokens.begin());
            ++types;
        } else {
            ApplyToken(std::string(token), line, parameters);
        }
    }

    // The sizes and the wavelength start at zero, so a line without GRD or WVL is refused as well.
    // The scale starts at 1, so SSZ may be left out.
    if (parameters.sizeX < 1 || parameters.sizeY < 1) Refuse("X or Y size (GRD params) is less than or equal to zero");
    if (types == 0) Refuse("The file data type was not specified: SUR, WFR or FIL");
    if (types > 1) Refuse("The file data type was specified multiple times: SUR, WFR or FIL");
    if (parameters.wavelength <= 0.0) Refuse("The wavelength (WVL) is less than or equal to zero");
    if (parameters.scale <= 0.0) Refuse("The scale (SSZ) is less than or equal to zero");
    // Counts are divided by the scale, and one so small that its inverse overflows would turn every count into
    // a point without data.
    if (!std::isfinite(1.0 / parameters.scale))
        Refuse("The scale (SSZ) is " + FormatGeneral(parameters.scale) + ", too small to divide counts by");
    return parameters;
}

std::string ParameterLine::Format() const {
    // `type` is a public field that may hold any number, and it indexes the table below.
    // `std::ssize` keeps the comparison signed.
    if (type < 0 || type >= std::ssize(typeTokens))
        throw Failure(StatusCode::WriteFailed, "The data type is " + std::to_string(type) + "; it must be 0, 1 or 2");
    return "GRD " + std::to_string(sizeX) + " " + std::to_string(sizeY) + " " +
           typeTokens[static_cast<std::size_t>(type)] + " WVL " + FormatGeneral(wavelength) + " SSZ " +
           FormatFixed(scale, scaleDecimals) + " NDA " + std::to_string(noData);
}

}  // namespace Vosk::Dodivizod::Storage::CodeV
