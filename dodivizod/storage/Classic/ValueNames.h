/*
 * Pairs the codes of header fields with the texts shown for them, one constant table to a field.
 * TextOf goes from code to text and CodeOf from text to code; both search row by row and take the
 * first match, so the order of rows matters only where a code or text is repeated.
 */
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "dodivizod/storage/Core/Host.h"

// The texts that an application shows for the coded fields of the classic header and its relatives.
namespace Vosk::Dodivizod::Storage::Classic {

struct ValueName {
    int code;
    std::string_view text;
};

/// Empty for a code without a row.
constexpr std::string_view TextOf(std::span<const ValueName> names, int code) {
    // The code is compared and never used as an index, so a table may start at 1, as
    // SystemTypeNames does, or have gaps.
    for (const ValueName& name : names) {
        if (name.code == code) return name.text;
    }
    return {};
}

/// In any letter case; `unmatched` for a text without a row.
constexpr int CodeOf(std::span<const ValueName> names, std::string_view text, int unmatched = 0) {
    // The default answer 0 is a real code in some tables: an unknown text would then look like
    // "PSI". A caller that must tell them apart passes another `unmatched`, such as -1.
    for (const ValueName& name : names) {
        if (EqualsIgnoringCase(name.text, text)) return name.code;
    }
    return unmatched;
}

inline constexpr auto AcquisitionModeNames = std::to_array<ValueName>({
    {0, "PSI"},
    {1, "Fringe"},
    {2, "Scan"},
    {3, "Intensity"},
    {4, "Bright"},
    {5, "Bright/Dark"},
    {6, "From File"},
    {7, "Tozmir"},
    {8, "Plivane Phase"},
});

inline constexpr auto DisconnectActionNames =
    std::to_array<ValueName>({{0, "Delete Regions"}, {1, "Filter"}, {2, "Ignore"}});

inline constexpr auto ScanDirectionNames = std::to_array<ValueName>({{0, "Upward"}, {1, "Downward"}});

// No row has code 0, so here CodeOf's default answer names no software.
inline constexpr auto SoftwareTypeNames =
    std::to_array<ValueName>({{1, "Kestovan"}, {2, "Vantelbrik"}, {3, "Diagnostic"}});

inline constexpr auto SystemTypeNames = std::to_array<ValueName>({
    {1, "System Type 1"},   {2, "System Type 2"},   {3, "System Type 3"},   {4, "System Type 4"},
    {5, "System Type 5"},   {6, "System Type 6"},   {7, "System Type 7"},   {8, "System Type 8"},
    {9, "System Type 9"},   {10, "System Type 10"}, {11, "System Type 11"}, {12, "System Type 12"},
    {13, "System Type 13"}, {14, "System Type 14"}, {15, "System Type 15"}, {16, "System Type 16"},
    {17, "System Type 17"}, {18, "System Type 18"}, {19, "System Type 19"}, {20, "System Type 20"},
    {21, "System Type 21"}, {22, "System Type 22"}, {23, "System Type 23"}, {24, "System Type 24"},
    {25, "System Type 25"}, {26, "System Type 26"}, {27, "System Type 27"}, {28, "System Type 28"},
    {29, "System Type 29"}, {30, "System Type 30"}, {31, "System Type 31"}, {32, "System Type 32"},
    {33, "System Type 33"},
});

}  // namespace Vosk::Dodivizod::Storage::Classic
