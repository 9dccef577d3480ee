#pragma once

// Files store these texts, so they never change.
namespace Vosk::Dodivizod::Storage::names {

// Facts of an element's node, and links from it.
inline constexpr const char* name = "Name";
inline constexpr const char* elementType = "Element Type";
inline constexpr const char* elementSubType = "Element Sub-Type";
inline constexpr const char* groupNumber = "Group Number";
inline constexpr const char* attributes = "Attributes";

// Facts of a data item's node.
inline constexpr const char* dataType = "QvdDataType";
inline constexpr const char* dataOffset = "Data Offset";
inline constexpr const char* fileDataSize = "File Data Size";
inline constexpr const char* memoryDataSize = "Memory Data Size";

// Links of a sequence's cell: to its member, and to the next cell.
inline constexpr const char* first = "First";
inline constexpr const char* rest = "Rest";

// Items of a measurement.
inline constexpr const char* surface = "Surface";
inline constexpr const char* intensity = "Intensity";
inline constexpr const char* frameBuffer = "FrameBuffer";
inline constexpr const char* systemError = "SystemError";

// Further items of an acquisition.
inline constexpr const char* peakFrame = "Peak Frame";
inline constexpr const char* contrast = "Contrast";
inline constexpr const char* mask = "Mask";
/// The container writes this name without the blanks.
inline constexpr const char* dispersionRegionMap = "Dispersion Region Map";

}  // namespace Vosk::Dodivizod::Storage::names
