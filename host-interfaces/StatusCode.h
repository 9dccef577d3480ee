#pragma once

namespace Vosk::Dodivizod::Analysis {

// The interfaces pass enumerations as plain numbers, so these are unscoped; each has a namespace of its
// own to keep its enumerators apart.
namespace StatusCodes {

/// The reasons why an operation fails. Hosts compare the numbers, so they never change.
enum StatusCode : int {
    Success = 0,
    NullArgument = 1,          ///< The message names the argument.
    HeaderFormatFrozen = 2,    ///< The header's format cannot change once it is in the file.
    WriteOnly = 3,             ///< A read of a file that is open for writing only.
    ReadOnly = 4,              ///< A write to a file that is open for reading only.
    ChunkerProtocol = 5,       ///< A chunker moved too much, too little or out of turn.
    ConflictingData = 6,       ///< Two items that one element cannot hold together.
    ForeignFiler = 7,          ///< The object belongs to another filer.
    WrongClass = 8,            ///< The object is of another class than the operation needs.
    NoSuchItem = 10,           ///< The message names the item.
    WrongDataType = 11,        ///< The item is stored with another data type.
    DisjointWindow = 12,       ///< The requested window lies outside the data.
    CategoryPresent = 13,      ///< The file has a top-level element of that category.
    NamePresent = 14,          ///< The file has a top-level element of that name.
    ItemPresent = 16,          ///< The element holds that item already.
    LinkNameInUse = 17,        ///< The node has a link of that name to another target.
    NotOpen = 19,              ///< No file is open, or opening it failed.
    UnsuitableConverter = 20,  ///< A unit converter is missing, or its units cannot be converted.
    NotPresent = 21,           ///< A file, header, item or object is not there or not recognised.
    InvalidArgument = 22,
    InvalidContent = 23,  ///< Invalid file content, or a configuration that the format cannot hold.
    NotImplemented = 24,
    OutOfMemory = 25,
    NoLayout = 26,     ///< Nothing is known of where the requested values lie.
    DataMissing = 27,  ///< Required data was not given.
    CopyFailed = 30,   ///< A window copy reaches outside its source or destination.
    NotSupported = 31,
    ShortRead = 33,  ///< The file ends before the data does.
    SizeMismatch = 34,
    ReadFailed = 35,
    LockTimeout = 36,  ///< The file's lock was not obtained in time, or no file is open.
    ForeignTree = 37,  ///< The node belongs to another metadata tree.
    TextConversion = 38,
    WriteFailed = 39,  ///< A write failed, or the data does not fit the format.
    General = 99,      ///< A required object is missing, or the operation is not allowed now.
};

}  // namespace StatusCodes

using StatusCodes::StatusCode;

}  // namespace Vosk::Dodivizod::Analysis
