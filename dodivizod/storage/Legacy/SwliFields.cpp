/*
 * Keeps the stored fields of all four SWLI header versions in one table, a row for each field and
 * a column of offsets for each version, and builds from it the field table of a single version.
 * The builder picks the version's column, drops the rows that have no offset there, and merges the
 * version's byte order into each remaining row's flags. The table is constant and the result is
 * built anew on each call, so calls share no changeable state.
 */
#include "dodivizod/storage/Legacy/SwliFields.h"

#include <array>

namespace Vosk::Dodivizod::Storage::Legacy {
namespace {

using namespace layout;

// The rows below fill these members by position, so their order here is part of the table's
// format. The flags come last so that a row can leave them out.
struct SwliField {
    // The display names refer to fields by this text, "attr.sign" for "Scan Direction" among them,
    // so a new name must be entered there too.
    std::string_view name;
    // Holds for each version that has the field; only the offset varies. A text's length counts
    // towards the layout: "sw_date" starts at 16 and takes 32 characters, so "sw_maj_vers" follows
    // at 48.
    FieldType type;
    /// In versions 1 to 4.
    std::array<int, 4> offsets;
    // Bits joined with `|`. A row names `BigEndian` itself only if the field is stored so in every
    // version, as the magic number is.
    unsigned flags = 0;
};

// Negative because 0 is a real offset, that of the magic number.
constexpr int none = -1;

// clang-format off
constexpr auto swliFields = std::to_array<SwliField>({
    {"magic_number",            UInt32,    {   0,    0,    0,    0}, BigEndian | Protected},
    {"hdr_format",              Int32,     {   4,    4,    4,    4}, Protected},
    {"hdr_size",                Int32,     {   8,    8,    8,    8}, Protected},
    {"sw_type",                 Int32,     {  12,   12,   12,   12}},
    {"sw_date",                 Chars(32), {  16,   16,   16,   16}},
    {"sw_maj_vers",             Int32,     {  48,   48,   48,   48}},
    {"sw_min_vers",             Int32,     {  52,   52,   52,   52}},
    {"sw_bug_vers",             Int32,     {  56,   56,   56,   56}},
    {"window_x",                Int32,     {none, none,  124,  124}, Protected},
    {"window_y",                Int32,     {none, none,  128,  128}, Protected},
    {"window_width",            Int32,     {none, none,  132,  132}, Protected},
    {"window_height",           Int32,     {none, none,  136,  136}, Protected},
    {"pxfbuf_offs",             Int32,     {  60,   60,  200,  200}, Protected},
    {"pxfbuf_size",             Int32,     {  64,   64,  204,  204}, Protected},
    {"pxfbuf_qsize",            Int32,     {  68,   68,  208,  208}, Protected},
    {"pxfbuf_org_x",            Int32,     {  72,   72, none, none}, Protected},
    {"pxfbuf_org_y",            Int32,     {  76,   76, none, none}, Protected},
    {"pxfbuf_width",            Int32,     {  80,   80, none, none}, Protected},
    {"pxfbuf_height",           Int32,     {  84,   84, none, none}, Protected},
    {"pxfbuf_elem_size",        Int32,     {none,  804,  212,  212}, Protected},
    {"pxfbuf_elem_res",         Int32,     {none,  808,  216,  216}, Protected},
    {"pfnc_offs",               Int32,     {  88,   88,  300, none}, Protected},
    {"pfnc_size",               Int32,     {  92,   92,  304, none}, Protected},
    {"pfnc_org_x",              Int32,     {  96,   96, none, none}, Protected},
    {"pfnc_org_y",              Int32,     { 100,  100, none, none}, Protected},
    {"pfnc_width",              Int32,     { 104,  104, none, none}, Protected},
    {"pfnc_height",             Int32,     { 108,  108, none, none}, Protected},
    {"pfn_offs",                Int32,     {none, none, none,  300}, Protected},
    {"pfn_size",                Int32,     {none, none, none,  304}, Protected},
    {"contrast_offs",           Int32,     {none, none, none,  308}, Protected},
    {"contrast_size",           Int32,     {none, none, none,  312}, Protected},
    {"mask_offs",               Int32,     {none, none,  388,  388}, Protected},
    {"mask_size",               Int32,     {none, none,  392,  392}, Protected},
    {"mask_bits",               Int32,     {none, none,  396,  396}, Protected},
    {"disp_rgn_map_offs",       Int32,     {none, none,  480,  480}, Protected},
    {"disp_rgn_map_size",       Int32,     {none, none,  484,  484}, Protected},
    {"attr.source",             Int32,     { 112,  112,  568,  568}},
    {"attr.sys_type",           Int32,     { 116,  116,  652,  652}},
    {"attr.sys_board",          Int32,     { 120,  120,  656,  656}},
    {"attr.sys_serial",         Int32,     { 124,  124,  660,  660}},
    {"attr.inst_id",            Int32,     { 128,  128,  664,  664}},
    {"attr.time_stamp",         Int32,     { 132,  132,  748,  748}},
    {"attr.camera_width",       Int32,     { 136,  136,  832,  832}},
    {"attr.camera_height",      Int32,     { 140,  140,  836,  836}},
    {"attr.pixel_width",        Float,     { 144,  144,  840,  840}},
    {"attr.pixel_height",       Float,     { 148,  148,  844,  844}},
    {"attr.lateral_res",        Float,     { 152,  152,  848,  848}, Protected},
    {"attr.obj_mag",            Float,     {none, none,  928,  928}},
    {"attr.obj_name",           Chars(12), { 188,  188,  932,  932}},
    {"attr.lot_num",            Chars(40), { 200,  200,  944,  944}},
    {"attr.part_num",           Chars(40), { 240,  240,  984,  984}},
    {"attr.part_ser_num",       Chars(40), { 280,  280, 1024, 1024}},
    {"attr.comment",            Chars(84), { 320,  320, 1064, 1064}},
    {"attr.wavelength_mean",    Float,     { 156,  156, 1228, 1228}},
    {"attr.wavelength_band",    Float,     { 404,  404, 1232, 1232}},
    {"attr.intf_scale_factor",  Float,     { 160,  160, 1236, 1236}},
    {"attr.sign",               Int32,     { 164,  164, 1240, 1240}},
    {"attr.scan_length",        Float,     { 176,  176, 1244, 1244}},
    {"attr.motor_scan",         Int32,     {none, none, 1248, 1248}},
    {"attr.n_frames",           Int32,     { 180,  180, 1252, 1252}, Protected},
    {"attr.light_level",        Int32,     { 184,  184, none, none}},
    {"attr.fringes_per_frame",  Float,     {none,  408, 1256, 1256}},
    {"attr.pifoc_gain",         Float,     { 168,  168, 1260, 1260}},
    {"attr.ramp_scaler",        Float,     { 172,  172, none, none}},
    {"attr.ramp_scan_cal",      Float,     {none,  416, 1264, 1264}},
    {"attr.ramp_to_phase",      Float,     {none,  420, none, none}},
    {"attr.sys_scan_cal",       Float,     {none,  412, 1268, 1268}},
    {"attr.slow_ramp_scaler",   Float,     {none, none, 1272, 1272}},
    {"attr.light_level_pct",    Float,     {none, none, 1276, 1276}},
    {"attr.num_disper",         Int32,     {none, none, 1280, 1280}},
});
// clang-format on

}  // namespace

// `version` must be 1 to 4. For version 3 the result has "pfnc_offs" at 300 and no "pfn_offs"; for
// version 4 it is the other way round, with "pfn_offs" at 300.
FieldTable MakeSwliHeaderMap(int version) {
    // With 0, for versions 3 and 4, a row keeps just its own flags, so the magic number stays
    // big-endian among little-endian fields.
    const unsigned byteOrder = IsSwliBigEndian(version) ? BigEndian : 0;
    FieldTable table;
    // Fields are added in row order, which is not the order of offsets: in version 2
    // "pxfbuf_elem_size" at 804 comes before "pfnc_offs" at 88.
    for (const SwliField& row : swliFields) {
        // Version 1 reads index 0. The checked access throws `std::out_of_range` for a version
        // outside the table: 5 gives index 4, and 0 wraps round to the largest index.
        const int offset = row.offsets.at(static_cast<std::size_t>(version - 1));
        // The test must precede the cast below, which would turn -1 into a huge unsigned offset. A
        // skipped field is absent from the result under its name, as "attr.fringes_per_frame" is
        // in version 1, where the scan increment falls back to 0.25.
        if (offset != none)
            table.Add(Field{row.name, static_cast<std::size_t>(offset), row.type, row.flags | byteOrder});
    }
    return table;
}

}  // namespace Vosk::Dodivizod::Storage::Legacy
