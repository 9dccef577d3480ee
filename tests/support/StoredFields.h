#pragma once

#include <string_view>
#include <vector>

// The one table of the fields that a stored header keeps, for the formats of one measurement.
namespace Vosk::Dodivizod::Tests {

/// A field from which a read of a stored block takes the block's place, size or values, or which names the header's
/// size or format, under a name that reaches it, with another value that it could hold. A SWLI header's fields depend
/// on its version, and its tests list them.
struct StoredField {
    const char* format;
    const char* sample;
    const char* name;
    double other;
    /// A property bag never sets a protected field; it may hold any value of it.
    bool isProtected;
};

// clang-format off
inline constexpr StoredField storedFields[] = {
    {"Legacy",        "classic-1.bin",       "attr.phase_res",   2,      false},
    {"Legacy",        "classic-1.bin",       "header_format",    2,      true},
    {"Legacy",        "classic-1.bin",       "header_size",      4096,   true},
    {"Legacy",        "classic-1.bin",       "ac_org_x",         0,      true},
    {"Legacy",        "classic-1.bin",       "ac_org_y",         0,      true},
    {"Legacy",        "classic-1.bin",       "ac_width",         3,      true},
    {"Legacy",        "classic-1.bin",       "ac_height",        3,      true},
    {"Legacy",        "classic-1.bin",       "ac_n_buckets",     2,      true},
    {"Legacy",        "classic-1.bin",       "ac_range",         1022,   true},
    {"Legacy",        "classic-1.bin",       "ac_n_bytes",       18,     true},
    {"Legacy",        "classic-1.bin",       "cn_org_x",         0,      true},
    {"Legacy",        "classic-1.bin",       "cn_org_y",         0,      true},
    {"Legacy",        "classic-1.bin",       "cn_width",         3,      true},
    {"Legacy",        "classic-1.bin",       "cn_height",        3,      true},
    {"Legacy",        "classic-1.bin",       "cn_n_bytes",       36,     true},
    {"AdePhaseShift", "ade-sequence.bin",    "xOffset",          0,      true},
    {"AdePhaseShift", "ade-sequence.bin",    "yOffset",          0,      true},
    {"AdePhaseShift", "ade-sequence.bin",    "width",            3,      true},
    {"AdePhaseShift", "ade-sequence.bin",    "height",           3,      true},
    {"AdePhaseShift", "ade-sequence.bin",    "dataType",         4,      false},
    // Steps that differ by less than one: the field's own type decides.
    {"AdePhaseShift", "ade-sequence.bin",    "dataScaleFactor",  4000.5, true},
    {"CodeV",         "codev.txt",           "scale",            4000.5, true},
    {"CodeV",         "codev.txt",           "noData",           -32768, false},
    {"SDF",           "sdf.txt",             "zScale",           1.5e-9, true},
    {"XYZ",           "xyz.txt",             "cn_width",         3,      true},
    {"XYZ",           "xyz.txt",             "cn_height",        3,      true},
    {"XYZ",           "xyz.txt",             "cn_org_x",         0,      true},
    {"XYZ",           "xyz.txt",             "cn_org_y",         0,      true},
    {"Ascii",         "ascii-1.txt",         "attr.phase_res",   2,      false},
    {"Ascii",         "ascii-1.txt",         "cn_width",         3,      true},
    {"Ascii",         "ascii-1.txt",         "cn_org_x",         0,      true},
    {"Ascii",         "ascii-1.txt",         "cn_height",        3,      true},
    {"Ascii",         "ascii-1.txt",         "_PhaseOffset",     10,     true},
    {"Ascii",         "ascii-1.txt",         "attr.spare[1313]", 10,     true},
};
// clang-format on

/// The names of a format's rows, of its protected fields or of the others.
inline std::vector<const char*> StoredFieldNames(std::string_view format, bool isProtected) {
    std::vector<const char*> names;
    for (const StoredField& field : storedFields) {
        if (field.format == format && field.isProtected == isProtected) names.push_back(field.name);
    }
    return names;
}

}  // namespace Vosk::Dodivizod::Tests
