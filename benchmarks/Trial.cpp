/*
 * Runs the registered benchmark rows, prints how each did against its limit and turns the verdict
 * into the exit code. AddRow registers a row with the benchmark library, and static initialisers
 * may call it before main. When the row runs, its body gets a Trial, measures with Compare or
 * MeasureMemory, and the result goes into the shared list of outcomes, which PrintTable judges at
 * the end. The remaining functions make test data and drive filers for the bodies, and they end
 * the process as soon as a status reports failure.
 */
#include "benchmarks/Trial.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

namespace Vosk::Dodivizod::Benchmarks {
namespace {

// A row of times runs this many turns, and the best turn of each side counts.
constexpr int turns = 5;

struct Outcome {
    std::string name;
    Limit limit;
    double result;
};

// Filled while the benchmarks run, after main has begun. AddRow itself does not touch it, so
// static initialisers in other files can add rows whatever the order of initialisation.
std::vector<Outcome> outcomes;

// An empty `reset` is skipped. The clock starts after the reset, so its cost stays out of the
// figure.
double Seconds(const Trial::Work& work, const Trial::Work& reset) {
    if (reset) reset();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// VmHWM is the kernel's peak resident size of the process, in kibibytes. If the word is not found,
// the result is 0.
double PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") continue;
    double kibibytes = 0;
    status >> kibibytes;
    return kibibytes * 1024;
}

void WriteAndReadSequence(const std::string& format, const std::filesystem::path& path, int members) {
    // With 256 heights a member has little data, so the time shows the cost of the member itself.
    const DoubleMatrix2D surface = MakeSurface(16, 16);
    std::unique_ptr<DataFiler> filer = OpenFiler(format, path, DataFiler::Create);
    DataElement* const parent = filer->CreateElement("Series", DataElementCategory::Sequence);
    for (int index = 0; index < members; ++index) {
        auto& member =
            dynamic_cast<MeasurementElement&>(*filer->CreateElement(parent, "Part", DataElementCategory::Measurement));
        member.GetAttributes()->SetAttribute("Comment", std::to_string(index));
        member.WriteMeasurement(&surface, static_cast<const IntMatrix2D*>(nullptr), nullptr);
        Check(member.GetStatus());
    }
    CloseFiler(*filer);

    filer = OpenFiler(format, path, DataFiler::ReadOnly);
    auto& sequence = dynamic_cast<SequenceElement&>(*filer->GetElement(DataElementCategory::Sequence));
    for (int index = 0; index < members; ++index) {
        auto& member = dynamic_cast<MeasurementElement&>(*sequence.GetElement(index));
        // Each member carries its index as a comment. Comparing it here makes a sequence that
        // comes back in another order end the run instead of yielding a time.
        if (member.GetAttributes()->GetAttribute("Comment", std::string()) != std::to_string(index))
            Check(Status::Error(StatusCode::General, "The members are out of order"));
        DoubleMatrix2D read;
        member.ReadSurface(read, nullptr);
        Check(member.GetStatus());
    }
    CloseFiler(*filer);
}

/// Answers whether every row met its limit.
bool PrintTable() {
    bool allMet = true;
    std::printf("\n| %-62s | %9s | %-17s | %-6s |\n|---|--:|---|---|\n", "Row", "Measured", "Limit", "");
    for (const auto& [name, limit, result] : outcomes) {
        const bool speedup = limit.kind == Limit::Speedup;
        // The stored result is the module's time over the baseline's, so a speedup is its inverse:
        // 0.2 becomes 5, which just meets TimesAsFast(5). Memory rows pass through unchanged.
        const double figure = speedup ? 1.0 / result : result;
        const bool met = speedup ? figure >= limit.value : figure <= limit.value;
        const char* const unit = limit.kind == Limit::Mebibytes ? "MiB" : "x";
        // Figures below 0.1 get three decimals, so 0.031 does not shrink to 0.03.
        std::printf("| %-62s | %5.*f %-3s | %-8s %4g %-3s | %-6s |\n", name.c_str(), figure < 0.1 ? 3 : 2, figure, unit,
                    speedup ? "at least" : "at most", limit.value, unit, met ? "met" : "MISSED");
        allMet &= met;
    }
    return allMet;
}

}  // namespace

// The GUID gives each trial a directory of its own, so trials cannot meet each other's files.
Trial::Trial(benchmark::State& state)
    : state_(state), directory_(std::filesystem::temp_directory_path() / ("storage-bench-" + WindowsUtil::MakeGuid())) {
    std::filesystem::create_directories(directory_);
}

Trial::~Trial() { std::filesystem::remove_all(directory_); }

void Trial::Compare(const Work& module, const Work& baseline, const Work& reset) {
    double bestModule = INFINITY;
    double bestBaseline = INFINITY;
    // Each turn runs the baseline first and then the module, with a reset before both.
    while (state_.KeepRunning()) {
        bestBaseline = std::min(bestBaseline, Seconds(baseline, reset));
        const double seconds = Seconds(module, reset);
        bestModule = std::min(bestModule, seconds);
        // The library gets the module's time alone, as the rows use manual time. The baseline
        // appears as a counter.
        state_.SetIterationTime(seconds);
    }
    // Best times of 20 ms for the module and 100 ms for the baseline give 0.2.
    result_ = bestModule / bestBaseline;
    state_.counters["best_ms"] = bestModule * 1e3;
    state_.counters["baseline_ms"] = bestBaseline * 1e3;
}

void Trial::MeasureMemory(const Work& work, std::size_t callersBytes) {
    while (state_.KeepRunning()) {
        // Hands free heap pages back to the system. Otherwise `work` could reuse pages that are
        // still resident, and the rise would come out too small.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // Resets the peak to the present use.
        // Must follow the reset of the peak, since an older and higher peak would hide what `work`
        // adds.
        const double before = PeakResidentBytes();
        state_.SetIterationTime(Seconds(work, {}));
        // A rise of 80 MiB with 72 MiB for the caller gives 8. The rise can also be smaller than
        // the caller's share, and then the result is 0.
        result_ = std::max(0.0, PeakResidentBytes() - before - static_cast<double>(callersBytes)) / (1 << 20);
    }
}

bool AddRow(const std::string& name, Limit limit, std::function<void(Trial&)> body) {
    // Captures copies, because the lambda runs long after AddRow has returned.
    const auto run = [name, limit, body = std::move(body)](benchmark::State& state) {
        // The trial outlives the body, so what the body opened is destroyed before the directory
        // is removed.
        Trial trial(state);
        body(trial);
        outcomes.push_back({name, limit, trial.Result()});
    };
    // A memory row takes one iteration, as each further one would overwrite the result.
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Iterations(limit.kind == Limit::Mebibytes ? 1 : turns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}

void Check(const Status& status) {
    if (status.IsSuccess()) return;
    std::fprintf(stderr, "%s\n", status.GetPrintString().c_str());
    std::exit(EXIT_FAILURE);
}

std::unique_ptr<DataFiler> OpenFiler(const std::string& format, const std::filesystem::path& path,
                                     DataFiler::FilerAccess access) {
    std::unique_ptr<DataFiler> filer(DataFilerFactory::Create(format));
    filer->Open(path.wstring(), access);
    Check(filer->GetStatus());
    return filer;
}

void CloseFiler(DataFiler& filer) {
    filer.Close();
    // Closing can fail as well, and a destructor would not report it, so the status is checked
    // after Close.
    Check(filer.GetStatus());
}

DoubleMatrix2D MakeSurface(int width, int height) {
    DoubleMatrix2D surface(0, 0, width, height);
    Check(surface.GetStatus());
    surface.GetXUnitManager().SetConverter(std::make_unique<LateralConverter>(1e-6));
    surface.GetYUnitManager().SetConverter(std::make_unique<LateralConverter>(1e-6));
    surface.GetZUnitManager().SetConverter(std::make_unique<HeightConverter>(Unit::Meters, 632.8e-9));
    // The default seed gives the same noise on each call, so runs can be compared.
    std::minstd_rand random;
    std::uniform_real_distribution noise(-1e-9, 1e-9);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            surface[row][column] = 1e-6 * std::sin(row / 90.0) * std::cos(column / 130.0) + noise(random);
        }
    }
    return surface;
}

FrameBuffer MakeFrames(ElementRes resolution, int width, int height, int frames) {
    FrameBuffer stack;
    Check(stack.ReAllocate(resolution, Window2D(0, 0, width, height), frames));
    // A pixel reads the entry at frame + row + column, so each frame shows the wave moved on by
    // one. For 32 frames of 512 x 512 the highest index is 31 + 511 + 511 = 1053, inside the 1056
    // entries.
    std::vector<int> fringe(static_cast<std::size_t>(width + height + frames));
    for (std::size_t i = 0; i < fringe.size(); ++i) {
        // The wave runs from 0.1 to 0.9 of the maximum, which leaves room for noise of 0 to 3.
        // With a maximum of 255 the highest pixel is 229 + 3 = 232.
        fringe[i] = static_cast<int>(stack.GetMaxValue() * (0.5 + 0.4 * std::sin(static_cast<double>(i) / 11)));
    }
    std::minstd_rand random;
    const auto fill = [&]<class Pixel>(DataWindow2D<Pixel> frame, int index) {
        for (int row = 0; row < frame.Height(); ++row) {
            const int* wave = &fringe[static_cast<std::size_t>(index + row)];
            for (Pixel& pixel : frame.Row(row)) pixel = static_cast<Pixel>(*wave++ + static_cast<int>(random() % 4));
        }
    };
    // The view of the other pixel width is empty.
    for (int index = 0; index < frames; ++index) {
        fill(stack.GetFrame<std::uint8_t>(index, stack), index);
        fill(stack.GetFrame<std::uint16_t>(index, stack), index);
    }
    return stack;
}

void WriteSurface(const std::string& format, const std::filesystem::path& path, const DoubleMatrix2D& surface) {
    const std::unique_ptr<DataFiler> filer = OpenFiler(format, path, DataFiler::Create);
    auto& element = dynamic_cast<MeasurementElement&>(*filer->CreateElement("Part", DataElementCategory::Measurement));
    element.WriteMeasurement(&surface, static_cast<const IntMatrix2D*>(nullptr), nullptr);
    // CloseFiler looks at the filer's status alone, so the element's is checked before it.
    Check(element.GetStatus());
    CloseFiler(*filer);
}

DoubleMatrix2D ReadSurface(const std::string& format, const std::filesystem::path& path, const Window2D* window) {
    const std::unique_ptr<DataFiler> filer = OpenFiler(format, path, DataFiler::ReadOnly);
    auto& element = dynamic_cast<MeasurementElement&>(*filer->GetElement(DataElementCategory::Measurement));
    DoubleMatrix2D surface;
    element.ReadSurface(surface, window);
    Check(element.GetStatus());
    CloseFiler(*filer);
    return surface;
}

bool AddSequenceRow(const std::string& label, const std::string& format) {
    return AddRow(label + ": per member, a sequence of 4000 against one of 500", AtMost(1.5), [format](Trial& trial) {
        const std::filesystem::path path = trial.Path("sequence");
        // Both sides handle 4000 members in all, so the ratio of the times is the ratio per
        // member. If the cost grew with the square of the length, it would be 4000² / (8 · 500²) =
        // 8, far above the limit of 1.5.
        const auto eightShortOnes = [&] {
            for (int round = 0; round < 8; ++round) WriteAndReadSequence(format, path, 500);
        };
        trial.Compare([&] { WriteAndReadSequence(format, path, 4000); }, eightShortOnes);
    });
}

}  // namespace Vosk::Dodivizod::Benchmarks

int main(int argc, char** argv) {
    using namespace Vosk::Dodivizod::Benchmarks;
    // Declared first, so that the module is loaded before any row runs and stays until main
    // returns.
    const ModuleLoader module;
    Check(module.GetStatus());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // One missed limit is enough to make the process fail.
    return PrintTable() ? EXIT_SUCCESS : EXIT_FAILURE;
}
