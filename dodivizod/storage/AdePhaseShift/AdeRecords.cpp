/*
 * Holds the header layout as a constant table, in the order in which the records stand in the
 * file, and builds the names of single fiducial coordinates. Each entry gives a tag, a record kind
 * and the fields in their stored order, so moving an entry or changing a field's kind changes the
 * file format. A plain record of fixed fields has a fixed length: tag 2 takes 10 bytes, two for
 * the tag and two for each of four integers. Counted texts and fiducials make other records vary,
 * as a text of capacity 15 takes 1 to 16 bytes.
 */
#include "dodivizod/storage/AdePhaseShift/AdeRecords.h"

namespace Vosk::Dodivizod::Storage::AdePhaseShift {
namespace {

using enum Record::Kind;
using enum RecordField::Kind;

// Not constexpr only because GCC 12 rejects the nested lists there.
// clang-format off
const Record records[] = {
    {2,    Plain,      {{"xOffset", Int16}, {"yOffset", Int16}, {"width", Int16}, {"height", Int16}}},
    {51,   Plain,      {{"field1", CountedText, 20}, {"field2", CountedText, 20},
                        {"field3", CountedText, 20}, {"field4", CountedText, 20},
                        {"time", FixedText, 8}, {"date", FixedText, 8}}},
    {101,  Plain,      {{"wedge", Float}, {"testWedge", Float}, {"wavelength", Float}, {"newWavelength", Float}}},
    {155,  Plain,      {{"intFids", Fiducials, 4}, {"testFids", Fiducials, 4}, {"dimFids", Fiducials, 2},
                        {"aFids", Fiducials, 4}, {"bFids", Fiducials, 4}, {"cFids", Fiducials, 4},
                        {"dFids", Fiducials, 4}, {"itFids", Fiducials, 4},
                        {"dimDistance", Float}, {"dimLabel", CountedText, 15},
                        {"itFidIndex", Int16}, {"centerFidIndex", Int16},
                        {"xCenterOffset", Float}, {"yCenterOffset", Float}, {"physicalRadius", Float}}},
    {201,  Plain,      {{"dataScaleFactor", Float}}},
    {451,  Plain,      {{"segmentCount", Int16}}},
    {501,  Plain,      {{"dataType", Int16}}},
    {550,  Extensible, {{"xFrameScale", Float}}},
    {651,  Plain,      {{"maximumFrame", Int16}, {"displayRows", Int16},
                        {"totalRows", Int16}, {"totalColumns", Int16}}},
    {853,  Extensible, {{"field1Name", CountedText, 20}, {"field2Name", CountedText, 20},
                        {"field3Name", CountedText, 20}, {"field4Name", CountedText, 20}}},
    {901,  Extensible, {{"comment", CountedText, 100}}},
    {951,  Extensible, {{"xCenterCoord", Float}, {"yCenterCoord", Float}, {"radius", Float}, {"radiusDefined", Int8}}},
    {1001, Extensible, {{"power", Float}}},
    {1052, Extensible, {{"mapVelocity", Float}, {"mapAcceleration", Float}, {"mapRunout", Float}}},
    {1102, Extensible, {{"xShift", Float}, {"yShift", Float}}},
    {1151, Extensible, {{"xStage", Float}, {"yStage", Float}}},
    {1201, Extensible, {{"actSft", Int16}, {"numFrms", Int16}, {"offset1", Int16}, {"phsSft1", Int16},
                        {"offset2", Int16}, {"phsSft2", Int16}}},
    {1251, Extensible, {{"sftMean", Float}, {"sftDev", Float}}},
};
// clang-format on

}  // namespace

// The span points into a static array, so it stays valid after the call. Its first entry has to
// remain the record that opens a header, because the filer recognises a further header by that
// tag.
std::span<const Record> AdeRecords() { return records; }

std::string FiducialField(std::string_view table, char axis, int point) {
    // The list adds three single characters, so "itFids", 'y' and 0 give "itFids.y[0]".
    return std::string(table).append({'.', axis, '['}).append(std::to_string(point)).append("]");
}

}  // namespace Vosk::Dodivizod::Storage::AdePhaseShift
