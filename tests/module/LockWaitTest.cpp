// What an element answers when another program held the file's lock for the whole wait of its opening.

#include <fcntl.h>
#include <unistd.h>

#include <future>
#include <vector>

#include "tests/module/Formats.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace std::string_literals;

/// Holds the lock that a writer's step takes on the whole file, as another program's write does, for its lifetime.
class OtherProgramsLock {
public:
    explicit OtherProgramsLock(const Path& path) : descriptor_(open(path.c_str(), O_RDWR)) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        if (descriptor_ < 0 || fcntl(descriptor_, F_OFD_SETLK, &whole) != 0)
            throw std::runtime_error("The file could not be locked");
    }
    ~OtherProgramsLock() { close(descriptor_); }
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;

private:
    int descriptor_;
};

class LockWait : public FormatTest {
protected:
    /// The statuses of a reading host's calls on the first element, in the order of `calls`.
    static std::vector<Status> StatusesAfterTheWait(const std::string& format, const Path& path) {
        const auto filer = NewFiler(format);
        std::vector<Status> statuses;
        {
            const OtherProgramsLock lock(path);
            filer->Open(path.wstring(), DataFiler::ReadWrite);
            statuses.push_back(filer->GetStatus());
        }
        DataElement* const element = filer->GetElement(0);
        if (element == nullptr) return statuses;
        DataAttributes& header = *element->GetAttributes();
        if (auto* const measurement = dynamic_cast<MeasurementElement*>(element)) {
            DoubleMatrix2D surface;
            measurement->ReadSurface(surface, nullptr);
        } else {
            FrameBuffer frames;
            element->ReadFrameBuffer("FrameBuffer", frames, nullptr);
        }
        statuses.push_back(element->GetStatus());
        header.GetAttribute("Comment", ""s);
        statuses.push_back(header.GetStatus());
        header.SetAttribute("Comment", "changed"s);
        statuses.push_back(header.GetStatus());
        PropertyBag bag;
        header.GetAttribute("", bag, false, true);
        statuses.push_back(header.GetStatus());
        filer->Close();
        return statuses;
    }
};

TEST_F(LockWait, AnElementWhoseHeaderAnotherProgramKeptLockedSaysSoOnEveryLaterCall) {
    const char* const calls[] = {"Open", "the read", "a getter", "a setter", "the bag"};
    std::vector<std::pair<const char*, const char*>> samples = {{"Legacy", "swli-4.bin"}};
    for (const Format& format : formats) {
        if (std::string_view(format.name) != "HDF5") samples.emplace_back(format.name, format.sample);
    }
    // The waits run side by side, so that the test takes one of them.
    std::vector<std::future<std::vector<Status>>> waits;
    for (const auto& [format, sample] : samples) {
        const Path path = CopyOfSample(sample);
        waits.push_back(std::async(std::launch::async, [=] { return StatusesAfterTheWait(format, path); }));
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].second);
        const std::vector<Status> statuses = waits[i].get();
        ASSERT_EQ(statuses.size(), std::size(calls));
        for (std::size_t call = 0; call < statuses.size(); ++call) {
            SCOPED_TRACE(calls[call]);
            EXPECT_EQ(statuses[call].GetCode(), StatusCode::LockTimeout) << statuses[call].GetPrintString();
            EXPECT_THAT(statuses[call].GetMessage(), testing::HasSubstr("Another program held a lock on the file"));
        }
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
