#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/module/Formats.h"

namespace {

std::atomic<int> threadsStarted = 0;

}  // namespace

// The program exports this definition, and the module, loaded after it, finds it first: so every thread that the
// module starts through the C library is counted here before it starts.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    ++threadsStarted;
    return next(thread, attributes, start, argument);
}

namespace Vosk::Dodivizod::Tests {
namespace {

std::ptrdiff_t ThreadsOfProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return std::distance(begin(tasks), end(tasks));
}

TEST_F(FormatTest, TheModuleStartsNoThreadForLargeTransfersOrFrameChecks) {
    std::thread([] {}).join();
    ASSERT_EQ(threadsStarted, 1) << "the count sees the threads that the process starts";

    const DoubleMatrix2D surface = SampleSurface(1e-9, 0, {0, 0, 2048, 2048});
    // Frames of fewer bits than their pixels, which a write looks at whole.
    const FrameBuffer frames = SampleFrames(12, 16);
    const DoubleMatrix2D plain = PlainSurface();
    const std::ptrdiff_t before = ThreadsOfProcess();
    threadsStarted = 0;

    WriteSurface("HDF5", Scratch("container"), surface);
    EXPECT_TRUE(SameValues(ReadSurface("HDF5", Scratch("container")), surface));
    {
        const auto filer = Open("Legacy", Scratch("classic"), DataFiler::Create);
        MeasurementElement& element = NewMeasurement(*filer);
        element.WriteMeasurement(&plain, &frames, nullptr);
        EXPECT_TRUE(element.GetStatus().IsSuccess()) << element.GetStatus().GetPrintString();
        Close(*filer);
    }
    {
        const auto filer = Open("Legacy", Scratch("swli"), DataFiler::Create);
        AcquisitionElement& element = NewAcquisition(*filer);
        element.WriteAcquisition({&frames, nullptr, nullptr, nullptr, nullptr});
        EXPECT_TRUE(element.GetStatus().IsSuccess()) << element.GetStatus().GetPrintString();
        Close(*filer);
    }

    EXPECT_EQ(threadsStarted, 0);
    EXPECT_EQ(ThreadsOfProcess(), before);
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
