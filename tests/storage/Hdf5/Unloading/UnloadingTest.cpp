/*
 * Loads the storage module, uses it and unloads it again, and checks that the process is left in
 * order. A ModuleLoader keeps the module loaded until it is reset, and the filers end before that.
 * The tests vary which thread uses the module, which one unloads it and who else uses HDF5.
 */
#include <dlfcn.h>

#include <future>
#include <thread>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

class Hdf5Unloading : public ScratchTest {
protected:
    static bool IsModuleLoaded() {
        // RTLD_NOLOAD yields a handle only if the module is already loaded, but it also adds a
        // reference, which dlclose must give back or the check itself would keep the module
        // loaded.
        void* const handle = dlopen(ModuleLoader::GetStorageModulePath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
        return handle != nullptr && dlclose(handle) == 0;
    }

    /// The code with which writing a file ends.
    int WriteFile() const {
        const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create("HDF5"));
        if (!filer->Open(Scratch().wstring(), DataFiler::Create)) return Code(*filer);
        filer->CreateElement("Part", DataElementCategory::Measurement)->WriteDoubleMatrix("Surface", SampleSurface());
        filer->Close();
        return Code(*filer);
    }

    /// Writes a file, meets a full disk and makes a call of the library fail.
    void UseModule() const {
        EXPECT_EQ(WriteFile(), 0);
        {
            // The limit ends with this block, so what follows has the disk to itself again.
            const DiskLimit disk(3000);
            EXPECT_EQ(WriteFile(), 39);
        }
        const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create("HDF5"));
        EXPECT_FALSE(filer->Open(SamplePath("sdf.txt").wstring(), DataFiler::ReadOnly));
    }
};

TEST_F(Hdf5Unloading, TheModuleGoesAndComesBackAndItsThreadsEndLater) {
    for (int round = 0; round < 3; ++round) {
        std::optional<ModuleLoader> module(std::in_place);
        std::promise<void> used, unloaded;
        // The worker outlives the module that it used. Anything the module had left to run at the
        // thread's end would then jump into unmapped code.
        std::thread worker([&] {
            UseModule();
            used.set_value();
            unloaded.get_future().wait();
        });
        used.get_future().wait();
        module.reset();
        EXPECT_FALSE(IsModuleLoaded());
        unloaded.set_value();
        worker.join();
    }
}

TEST_F(Hdf5Unloading, AHostThatUsesHdf5KeepsItsErrorHandler) {
    using Handler = int (*)(std::int64_t stack, void* data);
    void* const library = dlopen(HDF5_LIBRARY, RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(library, nullptr);
    const auto setHandler = reinterpret_cast<int (*)(std::int64_t, Handler, void*)>(dlsym(library, "H5Eset_auto2"));
    const auto closeFile = reinterpret_cast<int (*)(std::int64_t)>(dlsym(library, "H5Fclose"));
    int errors = 0;
    // The handler counts errors. Each round adds the one from closing the invalid identifier -1:
    // more would be the module's errors, fewer a lost handler.
    setHandler(
        0, [](std::int64_t, void* count) { return ++*static_cast<int*>(count); }, &errors);

    for (int round = 1; round <= 2; ++round) {
        std::optional<ModuleLoader> module(std::in_place);
        UseModule();
        std::thread([&] { module.reset(); }).join();
        EXPECT_FALSE(IsModuleLoaded());
        closeFile(-1);
        EXPECT_EQ(errors, round) << "the host's own errors, and none of the module's";
    }
    // The library stays loaded because of RTLD_NODELETE, so it must not keep a pointer to the
    // local counter.
    setHandler(0, nullptr, nullptr);
    dlclose(library);
}

TEST_F(Hdf5Unloading, TheModuleExportsNothing) {
    EXPECT_EQ(OutputOf("nm -D --defined-only " + ModuleLoader::GetStorageModulePath()), "");
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
