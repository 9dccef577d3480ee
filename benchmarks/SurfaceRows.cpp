/*
 * Turns the description of a format into registered benchmark rows. Add registers a read and a
 * write against the format's bare loops, and a memory row with a surface of fixed size; AddWindow
 * compares two reads of the module with each other. The helpers own the files and matrices, so a
 * bare loop gets an open file and must leave it open.
 */
#include "benchmarks/SurfaceRows.h"

#include <benchmark/benchmark.h>

namespace Vosk::Dodivizod::Benchmarks {
namespace {

namespace fs = std::filesystem;

/// In every format, its file is several times the memory that the module may take.
constexpr int largeSide = 4096;

std::string Square(int side) { return std::to_string(side) + " x " + std::to_string(side); }

fs::path StoredSurface(Trial& trial, const SurfaceRows& rows) {
    WriteSurface(rows.format, trial.Path("surface"), MakeSurface(rows.side, rows.side));
    return trial.Path("surface");
}

void CompareReads(Trial& trial, const SurfaceRows& rows) {
    const fs::path path = StoredSurface(trial, rows);
    // Opening the file and allocating the matrix are part of the bare work, so a bare loop need
    // not do either itself.
    const auto bare = [&] {
        std::FILE* const file = std::fopen(path.c_str(), "rb");
        DoubleMatrix2D fresh(0, 0, rows.side, rows.side);
        rows.bareRead(file, fresh);
        benchmark::DoNotOptimize(fresh[0]);
        std::fclose(file);
    };
    trial.Compare([&] { ReadSurface(rows.format, path); }, bare);
}

void CompareWrites(Trial& trial, const SurfaceRows& rows) {
    const fs::path path = trial.Path("surface");
    const DoubleMatrix2D surface = MakeSurface(rows.side, rows.side);
    const auto bare = [&] {
        std::FILE* const file = std::fopen(path.c_str(), "wb");
        rows.bareWrite(file, surface);
        // Closing belongs to the compared work as well, since it hands the last buffered bytes to
        // the system.
        std::fclose(file);
    };
    trial.Compare([&] { WriteSurface(rows.format, path, surface); }, bare, [&] { fs::remove(path); });
}

void MeasureMemory(Trial& trial, const char* format) {
    const DoubleMatrix2D surface = MakeSurface(largeSide, largeSide);
    const auto work = [&] {
        WriteSurface(format, trial.Path("surface"), surface);
        ReadSurface(format, trial.Path("surface"));
    };
    trial.MeasureMemory(work, sizeof(double) * largeSide * largeSide);
}

}  // namespace

bool SurfaceRows::Add() const {
    const std::string name = label;
    // The lambda captures a copy of the whole description, so it stays valid if the row runs after
    // the object is gone. The copy holds the label and format as pointers, and their text must
    // live on.
    AddRow(name + ": read " + Square(side), readLimit, [*this](Trial& trial) { CompareReads(trial, *this); });
    AddRow(name + ": write " + Square(side), writeLimit, [*this](Trial& trial) { CompareWrites(trial, *this); });
    return AddRow(name + ": memory to write and read " + Square(largeSide), MebibytesAtMost(16),
                  [*this](Trial& trial) { MeasureMemory(trial, format); });
}

bool SurfaceRows::AddWindow() const {
    const std::string name = label;
    return AddRow(name + ": a 256 x 256 window, against the whole read", AtMost(0.05), [*this](Trial& trial) {
        const fs::path path = StoredSurface(trial, *this);
        // The larger offset and the extent add up to 2257, so the side of the surface must be at
        // least that for the window to fit.
        const Window2D window(1001, 2001, 256, 256);
        trial.Compare([&] { ReadSurface(format, path, &window); }, [&] { ReadSurface(format, path); });
    });
}

}  // namespace Vosk::Dodivizod::Benchmarks
