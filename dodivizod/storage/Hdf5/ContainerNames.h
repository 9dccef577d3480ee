#pragma once

#include <array>

#include "dodivizod/storage/Core/Names.h"

// The texts that only the container stores. Like those that every format shares, files hold them, so they never
// change.
namespace Vosk::Dodivizod::Storage::names {

inline constexpr const char* attributesGroup = "/Attributes/";
inline constexpr const char* fileAttributesGroup = "/Attributes/System";
inline constexpr const char* dataGroup = "/Data/";
inline constexpr const char* metaDataTable = "/MetaData";

/// The fact of a data item's node that leads to its dataset.
inline constexpr const char* path = "Path";

// Attributes of a dataset.
inline constexpr const char* allocatedWindow = "Allocated Window";
inline constexpr const char* chunkerVersion = "Chunker Version";
inline constexpr const char* coordinates = "Coordinates";
inline constexpr const char* elementResolution = "Element Resolution";
inline constexpr const char* frameCount = "Frame Count";
inline constexpr const char* imageStride = "Image Stride";
inline constexpr const char* imageWidth = "Image Width";
inline constexpr const char* noData = "No Data";
inline constexpr const char* scanDirection = "Scan Direction";
inline constexpr const char* xConverter = "X Converter";
inline constexpr const char* yConverter = "Y Converter";
inline constexpr const char* zConverter = "Z Converter";

// Attributes of an attribute group.
inline constexpr const char* propertyBagList = "Property Bag List";
inline constexpr const char* contextWindow = "Data Context.Window";
inline constexpr const char* contextResolution = "Data Context.Lateral Resolution";
inline constexpr const char* contextAttributes = "Data Context.Data Attributes";

inline constexpr const char* containerDispersionRegionMap = "DispersionRegionMap";

// Items of a system characterisation.
inline constexpr const char* dataCube = "DataCube";
inline constexpr const char* idr = "IDR";
inline constexpr const char* ise = "ISE";
inline constexpr const char* meritMap = "MeritMap";
inline constexpr const char* signalSpectrum = "SignalSpectrum";

// Items of a Volantrix signal. Each follows the name of one of the two measurements and a point.
inline constexpr std::array signalMeasurements = {"Measurement 1", "Measurement 2"};
inline constexpr const char* acquisitionMask = "AcquisitionMask";
inline constexpr const char* phaseMap = "PhaseMap";
inline constexpr const char* quadrantCheck = "QuadrantCheck";
inline constexpr const char* syntheticNull = "SyntheticNull";

}  // namespace Vosk::Dodivizod::Storage::names
