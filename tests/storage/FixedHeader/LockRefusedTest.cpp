// The writers' lock when the system refuses it: only a file system that keeps no such locks lets an opener go on
// without one; every other refusal fails with a status and cuts nothing.

#include <dlfcn.h>

#include <atomic>
#include <cerrno>

#include "dodivizod/storage/Hdf5/Hdf5DataFiler.h"
#include "tests/support/OwnFilers.h"
#include "tests/support/Samples.h"

namespace {

/// The error that every `flock` of the module answers while it is not zero.
std::atomic<int> flockError{0};

}  // namespace

// The module's objects are linked into this test, so their calls come here.
extern "C" int flock(int descriptor, int operation) noexcept {
    if (const int error = flockError.load()) {
        errno = error;
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto system = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    return system(descriptor, operation);
}

namespace Vosk::Dodivizod::Tests {
namespace {

/// `flock` fails for a scope.
class FlockFails {
public:
    explicit FlockFails(int error) { flockError = error; }
    ~FlockFails() { flockError = 0; }
    FlockFails(const FlockFails&) = delete;
    FlockFails& operator=(const FlockFails&) = delete;
};

class LockRefused : public StorageTest, public testing::WithParamInterface<int> {
protected:
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);
};

INSTANTIATE_TEST_SUITE_P(, LockRefused, testing::Values(EIO, ENOMEM, EBADF));

TEST_P(LockRefused, NoFilerOpensAndAnotherWritersFileStaysWhole) {
    const Path path = Scratch();
    const auto writer = OpenOwnFiler("Legacy", path, DataFiler::Create);
    NewMeasurement(*writer).WriteMeasurement(&surface, noIntensity, nullptr);
    ASSERT_TRUE(Succeeded(MeasurementOf(*writer)));
    const std::string written = ReadBytes(path);
    {
        const FlockFails fails(GetParam());
        for (const std::uint32_t access : {DataFiler::Create, DataFiler::ReadWrite}) {
            SCOPED_TRACE(access);
            for (const std::unique_ptr<DataFiler>& filer :
                 {NewOwnFiler("Legacy"), NewOwnFiler("XYZ"),
                  std::unique_ptr<DataFiler>(std::make_unique<Storage::Hdf5::Hdf5DataFiler>())}) {
                EXPECT_FALSE(filer->Open(path.wstring(), access));
                EXPECT_TRUE(Failed(*filer, StatusCode::NotOpen, "could not be locked"));
                EXPECT_EQ(ReadBytes(path), written);
            }
        }
    }
    Close(*writer);
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", path), surface, 1e-9));
}

using WithoutLocks = LockRefused;

INSTANTIATE_TEST_SUITE_P(, WithoutLocks, testing::Values(ENOLCK, EINVAL));

TEST_P(WithoutLocks, AFileSystemThatKeepsNoneLetsTheFilersGoOn) {
    const FlockFails fails(GetParam());
    const Path path = Scratch();
    const auto writer = OpenOwnFiler("Legacy", path, DataFiler::Create);
    NewMeasurement(*writer).WriteMeasurement(&surface, noIntensity, nullptr);
    EXPECT_TRUE(Succeeded(MeasurementOf(*writer)));
    Close(*writer);
    EXPECT_TRUE(SameValues(ReadSurface("Legacy", path), surface, 1e-9));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
