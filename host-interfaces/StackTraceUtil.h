#pragma once

#include <functional>
#include <string>

namespace Vosk::Dodivizod::Analysis {

/// Where diagnostics go: standard error, or a sink of the host's. Any thread may use it.
class StackTraceUtil {
public:
    using Sink = std::function<void(const std::string& text)>;

    /// Prints one diagnostic, formatted as by `printf`. Never throws.
    static void PrintStackTrace(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

    /// Sends later diagnostics to `sink`, one at a time, on the thread that prints them; an empty sink
    /// means standard error. Answers the sink that was set before.
    static Sink SetSink(Sink sink);

    /// Drops the calling thread's diagnostics for as long as it lives.
    class Silence {
    public:
        Silence();
        ~Silence();
        Silence(const Silence&) = delete;
        Silence& operator=(const Silence&) = delete;
    };
};

}  // namespace Vosk::Dodivizod::Analysis
