#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host-interfaces/Core.h"

namespace Vosk::Dodivizod::Tests {

using namespace Analysis;
using Path = std::filesystem::path;

/// The code of a filer's, element's or attributes object's last operation.
template <class Object>
int Code(Object& object) {
    return object.GetStatus().GetCode();
}

template <class Object>
testing::AssertionResult Succeeded(Object& object) {
    const Status& status = object.GetStatus();
    return status.IsSuccess() ? testing::AssertionSuccess() : testing::AssertionFailure() << status.GetPrintString();
}

/// The last operation failed with `code`, and with a message that holds `text`.
template <class Object>
testing::AssertionResult Failed(Object& object, int code, std::string_view text = {}) {
    const Status& status = object.GetStatus();
    if (status.GetCode() == code && status.GetMessage().find(text) != std::string::npos)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected " << code << " \"" << text << "\", got " << status.GetPrintString();
}

std::string ReadBytes(const Path& path);
void WriteBytes(const Path& path, std::string_view bytes);
/// Overwrites the file's bytes at `offset`.
void Corrupt(const Path& path, std::size_t offset, std::string_view bytes);
/// Replaces the first `from` in the file, which must be there.
void ReplaceText(const Path& path, std::string_view from, std::string_view to);
/// What a shell command prints.
std::string OutputOf(const std::string& command);

/// Runs `body` in a process that starts anew with the calling test, and expects it to pass and to exit normally.
void ExpectInFreshProcess(const std::function<void()>& body);

/// How a forked child ends once its work is done.
enum class ChildEnd {
    Exit,       ///< through `std::exit`, as a return from `main` does: exit handlers and static destructors run
    QuickExit,  ///< through `_exit`, which runs none of them
};
/// Forks and runs `work` in the child, and expects the child to end with `work`'s answer, which is 0 when its checks
/// held. The framework does not watch a forked child, so `work` checks through `ChildFailed`.
void ExpectChild(const std::function<int()>& work, ChildEnd end);
/// For a check in a forked child: 0 when it holds, else `EXIT_FAILURE` with its message on standard error.
int ChildFailed(const testing::AssertionResult& check);

/// A forked child that only lives on, sharing the open files of its parent, until the object ends.
class IdleChild {
public:
    IdleChild();
    ~IdleChild();
    IdleChild(const IdleChild&) = delete;
    IdleChild& operator=(const IdleChild&) = delete;

private:
    int finish_ = -1;
    int child_ = -1;
};

/// A test with a directory of its own, which collects what is printed in place of showing it.
class ScratchTest : public testing::Test {
protected:
    ScratchTest();
    ~ScratchTest() override;

    Path Scratch(const std::string& name = "file") const { return directory_ / name; }
    /// A copy of a sample file that the test may change.
    Path CopyOfSample(const std::string& name) const;
    const std::vector<std::string>& Printed() const { return printed_; }

private:
    Path directory_;
    std::vector<std::string> printed_;
};

/// A test that drives the loaded module through the host's interfaces. The helpers throw when they fail, which
/// ends the test.
class StorageTest : public ScratchTest {
protected:
    StorageTest();

    /// A closed filer.
    static std::unique_ptr<DataFiler> NewFiler(const std::string& format);
    /// An open filer whose status is success.
    static std::unique_ptr<DataFiler> Open(const std::string& format, const Path& path,
                                           std::uint32_t access = DataFiler::ReadOnly);
    /// Closes the filer, which must succeed.
    static void Close(DataFiler& filer);

    static MeasurementElement& NewMeasurement(DataFiler& filer, DataElement* parent = nullptr);
    static AcquisitionElement& NewAcquisition(DataFiler& filer);
    static SequenceElement& NewSequence(DataFiler& filer);
    static MeasurementElement& MeasurementOf(DataFiler& filer);
    static AcquisitionElement& AcquisitionOf(DataFiler& filer);
    static SequenceElement& SequenceOf(DataFiler& filer);

    /// Writes a whole file of one surface.
    static void WriteSurface(const std::string& format, const Path& path, const DoubleMatrix2D& surface);
    /// The first measurement's surface, in metres.
    static DoubleMatrix2D ReadSurface(const std::string& format, const Path& path);
};

/// Selects the intensity form of `WriteMeasurement`.
inline constexpr const IntMatrix2D* noIntensity = nullptr;

/// Sets the process's time zone for a scope.
class TimeZone {
public:
    explicit TimeZone(const char* zone);
    ~TimeZone();

private:
    std::optional<std::string> former_;
};

/// For a scope, no file grows beyond `bytes`: writes fail as they do on a full disk.
class DiskLimit {
public:
    explicit DiskLimit(std::uint64_t bytes);
    ~DiskLimit();

private:
    std::uint64_t former_;
};

/// A host's chunker with chunks of given sizes. It offers `bytes` to a write and appends to them on a read.
class TestChunker : public IOChunker {
public:
    explicit TestChunker(std::vector<std::uint64_t> sizes, std::string offered = {})
        : bytes(std::move(offered)), sizes_(std::move(sizes)) {}

    std::uint64_t GetManagedReference() override { return 0; }
    void SetManagedReference(std::uint64_t /*reference*/) override {}
    void* GetChunkData() override { return bytes.data() + offset_; }
    Status PutChunkData(const void* data, std::uint64_t size) override;
    std::uint64_t GetChunkSize() override { return sizes_.at(next_ - 1); }
    Status EndChunking(const Status& status) override;
    bool NextChunk() override;
    std::uint64_t GetTotalSize() override { return bytes.size(); }
    Status BeginChunking(std::uint64_t totalSize) override;
    const std::string& GetVersion() override { return version; }

    std::string bytes;
    std::string version = "TestChunker 2";
    /// What `PutChunkData` answers.
    Status putAnswer;
    std::optional<std::uint64_t> announcedSize;
    /// The code of each `EndChunking`.
    std::vector<int> endings;

private:
    std::vector<std::uint64_t> sizes_;
    std::size_t next_ = 0;
    std::uint64_t offset_ = 0;
};

}  // namespace Vosk::Dodivizod::Tests

namespace Vosk::Dodivizod::Analysis {

void PrintTo(const Window2D& window, std::ostream* out);

}  // namespace Vosk::Dodivizod::Analysis
