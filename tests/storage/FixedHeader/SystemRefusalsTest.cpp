// What the system refuses: the openers' lock, without which no filer opens, and the cut that takes back a failed
// write, after which the filer writes nothing more.

#include <dlfcn.h>

#include <atomic>
#include <cerrno>

#include "dodivizod/storage/Hdf5/Hdf5DataFiler.h"
#include "tests/support/OwnFilers.h"
#include "tests/support/Samples.h"

namespace {

/// The errors that every `flock` and `ftruncate` of the module answer while they are not zero.
std::atomic<int> flockError{0};
std::atomic<int> cutError{0};

/// The system's own function of that name.
template <class Function>
Function* System(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

int Refuse(int error) {
    errno = error;
    return -1;
}

}  // namespace

// The module's objects are linked into this test, so their calls come here.
extern "C" int flock(int descriptor, int operation) noexcept {
    static auto* const system = System<int(int, int)>("flock");
    const int error = flockError.load();
    return error != 0 ? Refuse(error) : system(descriptor, operation);
}

extern "C" int ftruncate(int descriptor, off_t size) noexcept {
    static auto* const system = System<int(int, off_t)>("ftruncate");
    const int error = cutError.load();
    return error != 0 ? Refuse(error) : system(descriptor, size);
}

namespace Vosk::Dodivizod::Tests {
namespace {

/// A call of the system fails with `error` for a scope.
class Fails {
public:
    Fails(std::atomic<int>& call, int error) : call_(call) { call_ = error; }
    ~Fails() { call_ = 0; }
    Fails(const Fails&) = delete;
    Fails& operator=(const Fails&) = delete;

private:
    std::atomic<int>& call_;
};

class LockRefused : public StorageTest, public testing::WithParamInterface<int> {
protected:
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);
};

// ENOLCK and EINVAL too, which the whole-file locks take for a file system without such locks: the openers' lock has
// no such file system, and ENOLCK is a lack of memory for lock records.
INSTANTIATE_TEST_SUITE_P(, LockRefused, testing::Values(EIO, ENOMEM, EBADF, ENOLCK, EINVAL));

TEST_P(LockRefused, NoFilerOpensAndAnotherWritersFileStaysWhole) {
    const Path path = Scratch();
    const auto writer = OpenOwnFiler("Legacy", path, DataFiler::Create);
    NewMeasurement(*writer).WriteMeasurement(&surface, noIntensity, nullptr);
    ASSERT_TRUE(Succeeded(MeasurementOf(*writer)));
    const std::string written = ReadBytes(path);
    {
        const Fails fails(flockError, GetParam());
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

using FailedCutBack = StorageTest;

TEST_F(FailedCutBack, EndsTheFilersWritesWithItsReason) {
    // A full disk stops an appended measurement part way, and what it wrote cannot be cut off again.
    const Path path = CopyOfSample("classic-2-sequence.bin");
    const auto writer = OpenOwnFiler("Legacy", path, DataFiler::ReadWrite);
    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, sampleWindow, false);
    {
        const DiskLimit disk(std::filesystem::file_size(path) + 100);
        const Fails fails(cutError, EIO);
        MeasurementElement& second = NewMeasurement(*writer, &SequenceOf(*writer));
        second.WriteMeasurement(&surface, noIntensity, nullptr);
        EXPECT_TRUE(Failed(second, StatusCode::WriteFailed, "could not be cut back"));
    }
    MeasurementElement& third = NewMeasurement(*writer, &SequenceOf(*writer));
    third.WriteMeasurement(&surface, noIntensity, nullptr);
    EXPECT_TRUE(Failed(third, StatusCode::WriteFailed,
                       "An earlier write here failed and the file could not be cut back to its former size"));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
