/*
 * Exercises the process-wide services: UTF-8 conversion, path checks, GUIDs, diagnostic output,
 * the filer registry and module loading. The registry, the GUID generator and the diagnostic sink
 * are shared state, so the tests that change the registry or the sink put it back before they end.
 * Results that must cross a process boundary travel through the fixture's scratch file.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "tests/support/StorageTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using Services = ScratchTest;

TEST_F(Services, Utf8ConvertsValidTextAndRefusesTheRest) {
    EXPECT_EQ(EncodeUtf8(L"a\u00FC\u20AC\U0001F600"), "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeUtf8("a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"), L"a\u00FC\u20AC\U0001F600");
    for (const wchar_t invalid : {0xD800, 0x110000, -1}) EXPECT_FALSE(EncodeUtf8(std::wstring(1, invalid)));
    // In order: an unusable lead byte, a lone continuation byte, a cut-off sequence, a wrong
    // second byte, an overlong form of zero, the surrogate 0xD800, and 0x110000, one past the last
    // code point.
    for (const char* invalid : {"\xFC", "\x80", "\xC3", "\xC3(", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_FALSE(DecodeUtf8(invalid));
    }
}

TEST_F(Services, CheckPathTellsUsableFromExisting) {
    WriteBytes(Scratch(), "x");
    const struct {
        std::wstring path;
        bool ok, exists;
        int code;
    } cases[] = {
        {Scratch().wstring(), true, true, StatusCode::Success},
        {Scratch("missing").wstring(), true, false, StatusCode::NotPresent},
        {Scratch("").wstring(), false, false, StatusCode::NotOpen},
        {L"", false, false, StatusCode::InvalidArgument},
        {Scratch().wstring() + L'\0' + L"x", false, false, StatusCode::InvalidArgument},
        {std::wstring(1, 0xD800), false, false, StatusCode::TextConversion},
    };
    for (const auto& expected : cases) {
        // Both flags start out wrong, so a call that leaves one unwritten fails the comparison.
        bool ok = !expected.ok;
        bool exists = !expected.exists;
        EXPECT_EQ(DataFilerFactory::CheckPath(expected.path, true, &ok, &exists).GetCode(), expected.code);
        EXPECT_EQ(std::pair(ok, exists), std::pair(expected.ok, expected.exists));
        // Here the result follows ok alone: the missing file, reported above as NotPresent, counts
        // as success.
        EXPECT_EQ(DataFilerFactory::CheckPath(expected.path, false).IsSuccess(), expected.ok);
    }
}

TEST_F(Services, AForkedProcessMakesOtherGuids) {
    // Making one GUID first means that the child inherits a generator already in use. If that
    // state were simply carried on, parent and child would make the same GUID next.
    WindowsUtil::MakeGuid();
    const pid_t child = fork();
    if (child == 0) {
        WriteBytes(Scratch(), WindowsUtil::MakeGuid());
        // Leaves without running the exit handlers that the child inherited from the test process.
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    EXPECT_THAT(ReadBytes(Scratch()), testing::MatchesRegex("\\{[0-9A-F-]{36}\\}"));
    EXPECT_NE(ReadBytes(Scratch()), WindowsUtil::MakeGuid());
}

TEST_F(Services, DiagnosticsGoToTheSinkOrElseToStandardError) {
    StackTraceUtil::PrintStackTrace("%s %d", "to the sink", 1);
    EXPECT_THAT(Printed(), testing::ElementsAre("to the sink 1"));

    // The previous sink is kept so that it can be put back once standard error has been captured.
    const StackTraceUtil::Sink sink = StackTraceUtil::SetSink({});
    testing::internal::CaptureStderr();
    StackTraceUtil::PrintStackTrace("%s", "to standard error");
    {
        const StackTraceUtil::Silence silence;
        StackTraceUtil::PrintStackTrace("%s", "to nobody");
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    StackTraceUtil::SetSink(sink);
    EXPECT_EQ(printed, "to standard error\n");
}

DataFiler* NoFiler() { return nullptr; }

TEST_F(Services, TheRegistryAndGuidsServeManyThreadsAtOnce) {
    constexpr int threads = 8;
    constexpr int rounds = 200;
    std::vector<std::vector<std::string>> guids(threads);
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        // Each worker appends only to its own element, and the outer vector never grows, so the
        // lists need no lock. The index is captured by value because the loop goes on changing it.
        workers.emplace_back([&guids, thread] {
            const std::string name = "Thread " + std::to_string(thread);
            for (int round = 0; round < rounds; ++round) {
                EXPECT_TRUE(DataFilerFactory::RegisterFiler(name, NoFiler, false));
                EXPECT_THAT(DataFilerFactory::GetFilerNames(), testing::Contains(name));
                EXPECT_TRUE(DataFilerFactory::UnregisterFiler(name));
                guids[static_cast<std::size_t>(thread)].push_back(WindowsUtil::MakeGuid());
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    std::set<std::string> distinct;
    for (const std::vector<std::string>& made : guids) distinct.insert(made.begin(), made.end());
    EXPECT_EQ(distinct.size(), std::size_t{threads * rounds});
    EXPECT_THAT(DataFilerFactory::GetFilerNames(), testing::Not(testing::Contains(testing::StartsWith("Thread"))));
}

TEST_F(Services, ALoaderSaysWhyItFailed) {
    const ModuleLoader module(Scratch("missing.so"));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_TRUE(Failed(module, StatusCode::NotOpen, "missing.so"));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
