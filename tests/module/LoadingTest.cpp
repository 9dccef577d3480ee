/*
 * Tests how the storage module enters and leaves a process, and how its factory matches files to
 * filers. The loading tests create the module loader themselves and look at the library from
 * outside, through its symbol table and the dynamic linker. The factory tests open files through
 * the factory or a named filer, then compare statuses and file bytes to show what an opening left
 * behind.
 */
#include <dlfcn.h>

#include <thread>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using Loading = ScratchTest;
using Factory = StorageTest;

// The nm call lists the dynamic symbols that the library defines, so empty output means there are
// none.
TEST_F(Loading, TheModuleExportsNothing) {
    EXPECT_EQ(OutputOf("nm -D --defined-only '" + ModuleLoader::GetStorageModulePath() + "'"), "");
}

void LoadUseAndUnload(const Path& path) {
    {
        // The loader must outlive every filer, whose code lies in the module. Each filer dies at
        // the end of its loop pass, and the module at the end of this block.
        const ModuleLoader module;
        ASSERT_THAT(DataFilerFactory::GetFilerNames(),
                    testing::ElementsAre("HDF5", "Legacy", "CodeV", "SDF", "AdePhaseShift", "XYZ", "Ascii"));
        const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);
        for (const Format& format : formats) {
            const std::unique_ptr<DataFiler> filer(DataFilerFactory::Create(format.name));
            std::array<std::uint32_t, 3> version{};
            filer->GetVersion(version.data());
            // Ascii reports 2.0.0, each other format 1.0.0. The std::string makes this a
            // comparison of text, not of pointers.
            EXPECT_THAT(version, testing::ElementsAre(format.name == std::string("Ascii") ? 2 : 1, 0, 0));

            // All formats create their file at the same path, one after the other.
            filer->Open(path.wstring(), DataFiler::Create);
            auto& element =
                dynamic_cast<MeasurementElement&>(*filer->CreateElement("Part", DataElementCategory::Measurement));
            element.WriteMeasurement(&surface, noIntensity, nullptr);
            EXPECT_TRUE(Succeeded(element)) << format.name;
        }
    }
    EXPECT_THAT(DataFilerFactory::GetFilerNames(), testing::IsEmpty());
    // With RTLD_NOLOAD, dlopen loads nothing and gives a handle only if the library is still
    // resident, so null proves the unloading.
    EXPECT_EQ(dlopen(ModuleLoader::GetStorageModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// A fresh process has no earlier user of the module that could keep it resident. The later rounds
// show that the filers register again after an unload.
TEST_F(Loading, TheModuleReallyUnloadsAndLoadsAgain) {
    ExpectInFreshProcess([&] {
        for (int round = 0; round < 3; ++round) LoadUseAndUnload(Scratch());
    });
}

TEST_F(Factory, AContainerMayBeOpenedAndClosedOnDifferentThreads) {
    const std::unique_ptr<DataFiler> filer = NewFiler("HDF5");
    // Create comes first because it makes the file that the next two openings need. Each join ends
    // before the status is read, so the threads never overlap.
    for (const std::uint32_t access : {DataFiler::Create, DataFiler::ReadWrite, DataFiler::ReadOnly}) {
        // A lock that the closing thread could not release would hold the next opening up for ever.
        std::thread([&] { filer->Open(Scratch().wstring(), access); }).join();
        EXPECT_TRUE(Succeeded(*filer)) << access;
        std::thread([&] { filer->Close(); }).join();
        EXPECT_TRUE(Succeeded(*filer)) << access;
    }
}

TEST_F(Factory, OpensEverySampleWithItsOwnFilerAndChangesNothing) {
    int opened = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SamplePath(""))) {
        const std::string name = entry.path().filename();
        if (name.ends_with(".fields") || name.ends_with(".md")) continue;
        SCOPED_TRACE(name);
        const Path path = CopyOfSample(name);
        const bool isContainer = name.ends_with(".h5");
        // A container that is open for writing rewrites its table.
        const std::uint32_t access = isContainer ? DataFiler::ReadOnly : DataFiler::ReadWriteOrCreate;
        Status status;
        const std::unique_ptr<DataFiler> filer(DataFilerFactory::Open(path.wstring(), access, &status));
        ASSERT_NE(filer, nullptr) << status.GetPrintString();
        EXPECT_EQ(filer->IsWritable(), !isContainer);
        // For example, swli-1.bin gives 2, a name ending in without-table.h5 gives 0, and
        // classic-1.bin gives 1.
        const std::uint32_t categories = name.starts_with("swli") ? 2 : name.ends_with("without-table.h5") ? 0 : 1;
        EXPECT_EQ(filer->GetDataElementCategories(), categories);
        // An SDF filer is asked about files of every format, so the answer must come from the file
        // and not from the filer's own format.
        EXPECT_EQ(NewFiler("SDF")->GetDataElementCategories(path.wstring()), categories);
        Close(*filer);
        // Compared after closing, so that bytes written by the close would show too.
        EXPECT_EQ(ReadBytes(path), ReadBytes(entry.path()));
        ++opened;
    }
    // Guards against a sample folder that is empty or incomplete. Adding or removing a sample
    // means changing this number.
    EXPECT_EQ(opened, 17);
    EXPECT_THAT(Printed(), testing::IsEmpty());
}

TEST_F(Factory, SaysWhyNoFilerOpensAFileAndLeavesItAlone) {
    const std::string classic = ReadBytes(SamplePath("classic-1.bin"));
    const struct {
        // No value stands for a missing file, an empty string for a file of zero bytes.
        std::optional<std::string> content;
        std::uint32_t access;
        int code;
    } cases[] = {
        {std::nullopt, DataFiler::ReadWriteOrCreate, StatusCode::NotPresent},
        {"", DataFiler::ReadOnly, StatusCode::NotPresent},
        {"Notes on the part.\n", DataFiler::ReadWrite, StatusCode::NotPresent},
        {classic.substr(0, 500), DataFiler::ReadWrite, StatusCode::ShortRead},
        {"Title\nGRD 2 2 ZRN\n", DataFiler::ReadOnly, StatusCode::InvalidContent},
        {classic, DataFiler::Create, StatusCode::InvalidArgument},
    };
    // The case without a file has to stay first, since the later ones leave their content at the
    // scratch path. Its check also shows that ReadWriteOrCreate creates nothing here.
    for (const auto& [content, access, code] : cases) {
        if (content) WriteBytes(Scratch(), *content);
        Status status;
        EXPECT_EQ(DataFilerFactory::Open(Scratch().wstring(), access, &status), nullptr);
        EXPECT_EQ(status.GetCode(), code) << status.GetPrintString();
        EXPECT_EQ(exists(Scratch()) ? std::optional(ReadBytes(Scratch())) : std::nullopt, content);
    }
    // Cut to 3000 bytes, the container still starts like HDF5 but ends too early, and the
    // library's own reason has to reach the status message.
    WriteBytes(Scratch(), ReadBytes(SamplePath("container-measurement.h5")).substr(0, 3000));
    Status status;
    EXPECT_EQ(DataFilerFactory::Open(Scratch().wstring(), DataFiler::ReadOnly, &status), nullptr);
    EXPECT_THAT(status.GetMessage(), testing::HasSubstr("truncated file"));
    EXPECT_THAT(Printed(), testing::IsEmpty());
    EXPECT_EQ(DataFilerFactory::Create("Other"), nullptr);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
