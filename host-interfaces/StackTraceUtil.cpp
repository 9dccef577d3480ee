#include "host-interfaces/StackTraceUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace Vosk::Dodivizod::Analysis {
namespace {

struct Output {
    std::recursive_mutex mutex;  // A sink may call something that prints.
    StackTraceUtil::Sink sink;
};

// Never destroyed: a filer that a static object closes at exit may still print.
Output& TheOutput() {
    static auto* const output = new Output;
    return *output;
}

thread_local int silences = 0;

}  // namespace

void StackTraceUtil::PrintStackTrace(const char* format, ...) noexcept {
    if (silences > 0) return;

    char* formatted = nullptr;
    va_list arguments;
    va_start(arguments, format);
    const int length = vasprintf(&formatted, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    const std::unique_ptr<char, decltype(&std::free)> text(formatted, &std::free);

    try {
        Output& output = TheOutput();
        const std::scoped_lock lock(output.mutex);
        if (output.sink) return output.sink(text.get());
    } catch (...) {
        // A sink that fails must not cost the diagnostic, nor replace the failure that it reports.
    }
    std::fprintf(stderr, "%s\n", text.get());
}

StackTraceUtil::Sink StackTraceUtil::SetSink(Sink sink) {
    Output& output = TheOutput();
    const std::scoped_lock lock(output.mutex);
    return std::exchange(output.sink, std::move(sink));
}

StackTraceUtil::Silence::Silence() { ++silences; }
StackTraceUtil::Silence::~Silence() { --silences; }

}  // namespace Vosk::Dodivizod::Analysis
