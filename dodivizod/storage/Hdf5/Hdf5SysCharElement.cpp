/*
 * Reads the chunker version stored with the data cube and builds the names of qualified item
 * variants.
 */
#include "dodivizod/storage/Hdf5/Hdf5SysCharElement.h"

namespace Vosk::Dodivizod::Storage::Hdf5 {

// The returned reference leads to a member, so the next call overwrites the text behind it.
const std::string& Hdf5SysCharElement::GetDataCubeChunkerVersion(const std::string& defaultValue) {
    Perform([&] {
        chunkerVersion_ = defaultValue;
        if (!Holds(names::dataCube)) return;
        chunkerVersion_ = OpenDataSet(names::dataCube).Attributes().ReadText(names::chunkerVersion);
    });
    return chunkerVersion_;
}

std::string Hdf5SysCharElement::JoinQualifiedName(const char* baseName, const Qualifier& qualifier) {
    return qualifier.GetText().empty() ? baseName : baseName + (" - " + qualifier.GetText());
}

}  // namespace Vosk::Dodivizod::Storage::Hdf5
