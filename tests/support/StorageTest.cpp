/*
 * Gives storage tests files to work on, child processes to run in, process-wide settings that last
 * for a scope, and shortcuts for opening filers and reaching their elements. A filer's failure
 * becomes an exception through `Require`, so a test stops at the first step that went wrong. The
 * scratch directory's name travels in an environment variable, which ties a test to the fresh
 * processes it starts. The time zone, the file size limit and the print sink belong to the whole
 * process, so the objects that set them put back or clear them when they end.
 */
#include "tests/support/StorageTest.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

constexpr const char* scratchVariable = "STORAGE_TEST_DIRECTORY";

void Require(const Status& status) {
    if (status.IsFailure()) throw std::runtime_error(status.GetPrintString());
}

// The status is checked before the pointer, so a failed filer reports its own message rather than
// a missing element. An element of another class makes the reference cast throw `std::bad_cast`.
template <class Kind>
Kind& As(DataFiler& filer, DataElement* element) {
    Require(filer.GetStatus());
    if (element == nullptr) throw std::runtime_error("The file has no such element");
    return dynamic_cast<Kind&>(*element);
}

std::uint64_t SetFileSizeLimit(std::uint64_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit changes. The hard limit stays as it was, so the former value can be set
    // again without privileges.
    const std::uint64_t former = std::exchange(limit.rlim_cur, bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
    return former;
}

}  // namespace

std::string ReadBytes(const Path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot read " + path.string());
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Replaces the whole content of an existing file. The flush makes a failed write show in the
// stream's state while it can still be tested.
void WriteBytes(const Path& path, std::string_view bytes) {
    if (!(std::ofstream(path, std::ios::binary) << bytes << std::flush))
        throw std::runtime_error("Cannot write " + path.string());
}

// Bytes that run past the end lengthen the file: four bytes at offset 8 of a 10-byte file give 12
// bytes. An offset beyond the end throws `std::out_of_range`.
void Corrupt(const Path& path, std::size_t offset, std::string_view bytes) {
    WriteBytes(path, ReadBytes(path).replace(offset, bytes.size(), bytes));
}

void ReplaceText(const Path& path, std::string_view from, std::string_view to) {
    std::string bytes = ReadBytes(path);
    // Without a match `find` gives `npos`, and `replace` then throws `std::out_of_range` before
    // anything is written.
    WriteBytes(path, bytes.replace(bytes.find(from), from.size(), to));
}

std::string OutputOf(const std::string& command) {
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("Cannot run " + command);
    std::string output;
    // `c` is an int so that a byte 0xFF is not taken for `EOF`. Reading to the end comes before
    // `pclose`, as a command with much output would otherwise block on a full pipe.
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    if (pclose(pipe) != 0) throw std::runtime_error("Failed: " + command);
    return output;
}

void ExpectInFreshProcess(const std::function<void()>& body) {
    const auto runAndExit = [&] {
        body();
        // The framework shows no failure of a child, only its standard error.
        const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result.total_part_count(); ++i) std::cerr << result.GetTestPartResult(i);
        // Leaving here skips the fixture's destructor, so the directory shared with the parent is
        // still there when the parent goes on.
        std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
    };
    // In this style the child runs the test program again up to the statement below, instead of
    // continuing from a fork with the state the parent has built up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndExit(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

void ExpectChild(const std::function<int()>& work, ChildEnd end) {
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int code = work();
        if (end == ChildEnd::Exit) std::exit(code);
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "The child ended with signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), EXIT_SUCCESS);
}

int ChildFailed(const testing::AssertionResult& check) {
    if (check) return EXIT_SUCCESS;
    std::cerr << check.message() << std::endl;
    return EXIT_FAILURE;
}

IdleChild::IdleChild() {
    int finish[2];
    if (pipe(finish) != 0) throw std::runtime_error("No pipe for a child");
    std::cout.flush();
    std::cerr.flush();
    child_ = fork();
    if (child_ == 0) {
        // Until the parent closes its end, or ends.
        close(finish[1]);
        char byte = 0;
        static_cast<void>(read(finish[0], &byte, 1));
        _exit(0);
    }
    close(finish[0]);
    finish_ = finish[1];
    if (child_ < 0) throw std::runtime_error("No child could be forked");
}

// The pipe must be closed before the wait, since its closing is what lets the child end.
IdleChild::~IdleChild() {
    close(finish_);
    waitpid(child_, nullptr, 0);
}

ScratchTest::ScratchTest() {
    // A fresh process of the same test inherits the name, so that the parent's clean-up covers it.
    if (const char* const inherited = std::getenv(scratchVariable)) {
        directory_ = inherited;
    } else {
        // Skips the first character of the GUID and keeps the next 36, the length of its
        // hyphenated form without braces.
        directory_ = std::filesystem::temp_directory_path() / ("storage-test-" + WindowsUtil::MakeGuid().substr(1, 36));
        std::filesystem::create_directories(directory_);
        setenv(scratchVariable, directory_.c_str(), 1);
    }
    StackTraceUtil::SetSink([this](const std::string& text) { printed_.push_back(text); });
}

ScratchTest::~ScratchTest() {
    // The sink holds `this`, so it must go before the object does.
    StackTraceUtil::SetSink({});
    // Otherwise the next test in this process would take over the name of a removed directory.
    unsetenv(scratchVariable);
    std::filesystem::remove_all(directory_);
}

Path ScratchTest::CopyOfSample(const std::string& name) const {
    WriteBytes(Scratch(name), ReadBytes(SamplePath(name)));
    return Scratch(name);
}

StorageTest::StorageTest() {
    // Loaded once, by the first test constructed, and kept until static destructors run. The
    // status is still checked for each test.
    static const ModuleLoader module;
    Require(module.GetStatus());
}

std::unique_ptr<DataFiler> StorageTest::NewFiler(const std::string& format) {
    std::unique_ptr<DataFiler> filer(DataFilerFactory::Create(format));
    if (!filer) throw std::runtime_error("No filer is named " + format);
    return filer;
}

std::unique_ptr<DataFiler> StorageTest::Open(const std::string& format, const Path& path, std::uint32_t access) {
    std::unique_ptr<DataFiler> filer = NewFiler(format);
    const bool opened = filer->Open(DecodeUtf8(path.string()).value(), access);
    Require(filer->GetStatus());
    if (!opened) throw std::runtime_error("Open answered false without a failure");
    return filer;
}

void StorageTest::Close(DataFiler& filer) {
    filer.Close();
    Require(filer.GetStatus());
}

MeasurementElement& StorageTest::NewMeasurement(DataFiler& filer, DataElement* parent) {
    return As<MeasurementElement>(filer, filer.CreateElement(parent, "Part", DataElementCategory::Measurement));
}

AcquisitionElement& StorageTest::NewAcquisition(DataFiler& filer) {
    return As<AcquisitionElement>(filer, filer.CreateElement("Scan", DataElementCategory::Acquisition));
}

SequenceElement& StorageTest::NewSequence(DataFiler& filer) {
    return As<SequenceElement>(filer, filer.CreateElement("Series", DataElementCategory::Sequence));
}

MeasurementElement& StorageTest::MeasurementOf(DataFiler& filer) {
    return As<MeasurementElement>(filer, filer.GetElement(DataElementCategory::Measurement));
}

AcquisitionElement& StorageTest::AcquisitionOf(DataFiler& filer) {
    return As<AcquisitionElement>(filer, filer.GetElement(DataElementCategory::Acquisition));
}

SequenceElement& StorageTest::SequenceOf(DataFiler& filer) {
    return As<SequenceElement>(filer, filer.GetElement(DataElementCategory::Sequence));
}

void StorageTest::WriteSurface(const std::string& format, const Path& path, const DoubleMatrix2D& surface) {
    const std::unique_ptr<DataFiler> filer = Open(format, path, DataFiler::Create);
    MeasurementElement& element = NewMeasurement(*filer);
    element.WriteMeasurement(&surface, noIntensity, nullptr);
    Require(element.GetStatus());
    Close(*filer);
}

DoubleMatrix2D StorageTest::ReadSurface(const std::string& format, const Path& path) {
    const std::unique_ptr<DataFiler> filer = Open(format, path);
    MeasurementElement& element = MeasurementOf(*filer);
    DoubleMatrix2D surface;
    element.ReadSurface(surface, nullptr);
    Require(element.GetStatus());
    Close(*filer);
    return surface;
}

TimeZone::TimeZone(const char* zone) {
    // Copied into a string because `setenv` may invalidate the pointer from `getenv`. An empty
    // optional means that the variable was not set, which differs from an empty value.
    if (const char* const former = std::getenv("TZ")) former_ = former;
    setenv("TZ", zone, 1);
    tzset();
}

TimeZone::~TimeZone() {
    former_ ? setenv("TZ", former_->c_str(), 1) : unsetenv("TZ");
    tzset();
}

// With its default action the signal would end the process at the limit; ignored, it lets the
// write fail with `EFBIG`.
DiskLimit::DiskLimit(std::uint64_t bytes) : former_(SetFileSizeLimit(bytes)) { std::signal(SIGXFSZ, SIG_IGN); }

DiskLimit::~DiskLimit() { SetFileSizeLimit(former_); }

Status TestChunker::PutChunkData(const void* data, std::uint64_t size) {
    if (size > 0) bytes.append(static_cast<const char*>(data), size);
    return putAnswer;
}

Status TestChunker::EndChunking(const Status& status) {
    endings.push_back(status.GetCode());
    return status;
}

// Must be called before the first chunk's size is asked for. With sizes 3 and 5, the first call
// stays at offset 0, the second moves to 3, and the third answers false and leaves the position on
// the last chunk.
bool TestChunker::NextChunk() {
    if (next_ == sizes_.size()) return false;
    if (next_ > 0) offset_ += sizes_[next_ - 1];
    ++next_;
    return true;
}

Status TestChunker::BeginChunking(std::uint64_t totalSize) {
    announcedSize = totalSize;
    return {};
}

}  // namespace Vosk::Dodivizod::Tests

void Vosk::Dodivizod::Analysis::PrintTo(const Window2D& window, std::ostream* out) {
    *out << "(row " << window.RowStart() << ", column " << window.ColumnStart() << ", " << window.Width() << " wide, "
         << window.Height() << " high)";
}
