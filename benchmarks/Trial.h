#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host-interfaces/Core.h"

namespace benchmark {
class State;
}

namespace Vosk::Dodivizod::Benchmarks {

using namespace Analysis;

/// What a row of the table must meet.
struct Limit {
    enum Kind { TimeRatio, Speedup, Mebibytes } kind;
    double value;
};

/// The module's time over the baseline's.
constexpr Limit AtMost(double ratio) { return {Limit::TimeRatio, ratio}; }
/// The baseline's time over the module's.
constexpr Limit TimesAsFast(double speedup) { return {Limit::Speedup, speedup}; }
constexpr Limit MebibytesAtMost(double mebibytes) { return {Limit::Mebibytes, mebibytes}; }

/// One run of one row. Its body prepares the data and then calls one of the two measurements.
class Trial {
public:
    using Work = std::function<void()>;

    explicit Trial(benchmark::State& state);
    ~Trial();
    Trial(const Trial&) = delete;
    Trial& operator=(const Trial&) = delete;

    /// A file in a directory that ends with the trial.
    std::filesystem::path Path(const std::string& name) const { return directory_ / name; }

    /// Times the two in turn, so that both meet the same machine, and keeps the best time of each. `reset`
    /// runs untimed before every turn.
    void Compare(const Work& module, const Work& baseline, const Work& reset = {});
    /// Takes how far the process's peak memory rises during `work`, less `callersBytes` that it allocates
    /// for the caller.
    void MeasureMemory(const Work& work, std::size_t callersBytes = 0);

    /// A time ratio, or mebibytes.
    double Result() const { return result_; }

private:
    benchmark::State& state_;
    std::filesystem::path directory_;
    double result_ = 0.0;
};

/// Adds a row to the table. Answers true, so that a static initialiser can call it.
bool AddRow(const std::string& name, Limit limit, std::function<void(Trial&)> body);

/// Ends the run: a benchmark of an operation that fails would be meaningless.
void Check(const Status& status);
std::unique_ptr<DataFiler> OpenFiler(const std::string& format, const std::filesystem::path& path,
                                     DataFiler::FilerAccess access);
void CloseFiler(DataFiler& filer);

/// A smooth surface with some noise and no holes, in metres at 632.8 nm.
DoubleMatrix2D MakeSurface(int width, int height);
/// Fringes with some noise.
FrameBuffer MakeFrames(ElementRes resolution, int width, int height, int frames);

/// Writes a file of one measurement, from Open to Close.
void WriteSurface(const std::string& format, const std::filesystem::path& path, const DoubleMatrix2D& surface);
/// Reads such a file into a new matrix, from Open to Close.
DoubleMatrix2D ReadSurface(const std::string& format, const std::filesystem::path& path,
                           const Window2D* window = nullptr);

/// Adds the row that holds the cost per member of a sequence of 4000 small measurements against that of one of 500:
/// written, reopened and read member by member.
bool AddSequenceRow(const std::string& label, const std::string& format);

}  // namespace Vosk::Dodivizod::Benchmarks
