#pragma once

#include <cstdio>

#include "benchmarks/Trial.h"

namespace Vosk::Dodivizod::Benchmarks {

/// A square surface in one format, and the bare loops that its filer is held against.
struct SurfaceRows {
    const char* label;
    const char* format;
    int side;

    /// Gets the filer's file and a freshly allocated matrix of the surface's size.
    void (*bareRead)(std::FILE* file, DoubleMatrix2D& surface);
    Limit readLimit;
    void (*bareWrite)(std::FILE* file, const DoubleMatrix2D& surface);
    Limit writeLimit;

    /// Adds the rows for reading, writing and memory.
    bool Add() const;
    /// Adds the row that holds the read of a small window against the whole read.
    bool AddWindow() const;
};

}  // namespace Vosk::Dodivizod::Benchmarks
