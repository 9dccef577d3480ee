#pragma once

#include <cstddef>
#include <string>

#include "dodivizod/storage/Hdf5/NewItem.h"

// A raw item is a one-dimensional dataset of bytes. An item of any type can be read as bytes: they are its values as
// they lie in memory, with the last axis running fastest.
namespace Vosk::Dodivizod::Storage::Hdf5 {

NewItem BytesItem(const void* buffer, std::size_t size);
/// The item is complete only when the chunker has ended with success.
NewItem BytesItem(IOChunker& chunker);
/// The content of the file at `path`, which is moved in pieces.
NewItem ImportedItem(const std::string& path);

std::size_t ByteSize(const DataSet& dataSet, ElementDataType type);
/// A buffer that is smaller than the item gets its beginning.
void ReadBytes(const DataSet& dataSet, ElementDataType type, void* buffer, std::size_t size);
void ReadBytes(const DataSet& dataSet, ElementDataType type, IOChunker& chunker);

}  // namespace Vosk::Dodivizod::Storage::Hdf5
