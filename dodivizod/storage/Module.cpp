// The module's only entry. Nothing is exported: the host reaches it through the filers registered here.

#include <initializer_list>
#include <new>

#include "dodivizod/storage/AdePhaseShift/AdePhaseShiftDataFiler.h"
#include "dodivizod/storage/Ascii/AsciiDataFiler.h"
#include "dodivizod/storage/CodeV/CodeVDataFiler.h"
#include "dodivizod/storage/Core/Host.h"
#include "dodivizod/storage/Hdf5/Checked/LibrarySetup.h"
#include "dodivizod/storage/Hdf5/Hdf5DataFiler.h"
#include "dodivizod/storage/Legacy/LegacyDataFiler.h"
#include "dodivizod/storage/Sdf/SdfDataFiler.h"
#include "dodivizod/storage/Xyz/XyzDataFiler.h"

namespace Vosk::Dodivizod::Storage {
namespace {

// A creator answers a new filer that the host owns, or null when there is no memory for one.
template <class Filer>
DataFiler* CreateFiler() {
    try {
        return new Filer;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

struct FilerEntry {
    const char* name;
    DataFilerFactory::Creator creator;
};

// Registered and withdrawn in this order, which is also the order in which the factory tries the filers on
// a file of unknown format.
constexpr std::initializer_list<FilerEntry> filers = {
    {"HDF5", CreateFiler<Hdf5::Hdf5DataFiler>},
    {"Legacy", CreateFiler<Legacy::LegacyDataFiler>},
    {"CodeV", CreateFiler<CodeV::CodeVDataFiler>},
    {"SDF", CreateFiler<Sdf::SdfDataFiler>},
    {"AdePhaseShift", CreateFiler<AdePhaseShift::AdePhaseShiftDataFiler>},
    {"XYZ", CreateFiler<Xyz::XyzDataFiler>},
    {"Ascii", CreateFiler<Ascii::AsciiDataFiler>},
};

enum class Reason { ProcessDetach, ProcessAttach };

bool DllMain(Reason reason) {
    for (const auto& [name, creator] : filers) {
        if (reason == Reason::ProcessAttach) {
            DataFilerFactory::RegisterFiler(name, creator, false);
        } else {
            DataFilerFactory::UnregisterFiler(name);
        }
    }
    return reason == Reason::ProcessDetach || Hdf5::SetUpLibrary();
}

/// Calls the entry when the dynamic linker loads and unloads the module. The linker cannot be told that a load
/// failed, so a module that fails to attach detaches at once and offers nothing.
class Attachment {
public:
    Attachment() : attached_(DllMain(Reason::ProcessAttach)) {
        if (!attached_) DllMain(Reason::ProcessDetach);
    }
    ~Attachment() {
        if (attached_) DllMain(Reason::ProcessDetach);
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    bool attached_;
};

const Attachment attachment;

}  // namespace
}  // namespace Vosk::Dodivizod::Storage
