// Frame stacks of the SWLI file, versions 2 and 4, against bare loops that move and swap the same pixels.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchmarks/Trial.h"

namespace Vosk::Dodivizod::Benchmarks {
namespace {

namespace fs = std::filesystem;

constexpr int side = 1024;
constexpr int frameCount = 128;
// This counts pixels and not bytes: 1048576 for a frame, each of two bytes. The whole stack comes
// to 256 MiB.
constexpr std::size_t frameSize = std::size_t{side} * side;
constexpr std::size_t stackBytes = frameSize * frameCount * sizeof(std::uint16_t);

// Tells the two file versions apart. The byte order also decides in WriteStack whether a file is
// created by the filer or starts from a header made by hand.
struct Version {
    long headerSize;
    bool bigEndian;
};
constexpr Version version2{1004, true};
constexpr Version version4{2000, false};

FrameBuffer MakeStack() { return MakeFrames(ElementRes::Resolution12, side, side, frameCount); }

// Swaps one row of pixels, so 0x0FA0 becomes 0xA00F. Both pointers may be the same, which lets the
// reader swap in place.
void Swap(const std::uint16_t* from, std::uint16_t* to) {
    std::transform(from, from + side, to, [](std::uint16_t pixel) { return __builtin_bswap16(pixel); });
}

void BareRead(const fs::path& path, Version version) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    std::fseek(file, version.headerSize, SEEK_SET);
    FrameBuffer fresh;
    Check(fresh.ReAllocate(ElementRes::Resolution12, {0, 0, side, side}, frameCount));
    for (int index = 0; index < frameCount; ++index) {
        auto* const frame = fresh.GetRawFrame<std::uint16_t>(index);
        if (std::fread(frame, sizeof *frame, frameSize, file) != frameSize) Check(Status::Error(StatusCode::ShortRead));
        // The variable is the pixel offset of a row, from 0 to 1047552 in steps of 1024. For
        // version 4 the condition fails at once, and the pixels stay as they were read.
        for (std::size_t row = 0; version.bigEndian && row < frameSize; row += side) Swap(frame + row, frame + row);
        benchmark::DoNotOptimize(frame);
    }
    std::fclose(file);
}

void BareWrite(const fs::path& path, Version version, const FrameBuffer& stack) {
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    std::fseek(file, version.headerSize, SEEK_SET);
    std::vector<std::uint16_t> swapped(frameSize);
    for (int index = 0; index < frameCount; ++index) {
        const auto* const frame = stack.GetRawFrame<std::uint16_t>(index);
        // The swapped pixels go to a buffer of their own, because the stack is constant and must
        // serve the next write unchanged. Version 4 is written straight from the frame.
        for (std::size_t row = 0; version.bigEndian && row < frameSize; row += side) Swap(frame + row, &swapped[row]);
        std::fwrite(version.bigEndian ? swapped.data() : frame, sizeof *frame, frameSize, file);
    }
    std::fclose(file);
}

void WriteStack(const fs::path& path, Version version, const FrameBuffer& stack) {
    // A new file is version 4, so frames reach an older version only by being added to its header.
    if (version.bigEndian) std::ofstream(path, std::ios::binary) << "\x0B\x57\x95\x9F" << std::string(1000, '\0');
    // The stream above is a temporary that closes at the end of its statement, so its 4 + 1000
    // bytes, the header size of version 2, are in the file before the filer opens it.
    const auto filer = OpenFiler("Legacy", path, version.bigEndian ? DataFiler::ReadWrite : DataFiler::Create);
    auto& element = dynamic_cast<AcquisitionElement&>(
        version.bigEndian ? *filer->GetElement(DataElementCategory::Acquisition)
                          : *filer->CreateElement("Scan", DataElementCategory::Acquisition));
    element.WriteAcquisition({.frameBuffer = &stack});
    // The write returns nothing that is looked at here; a failure shows in the status of the
    // element, which is checked before the filer is closed.
    Check(element.GetStatus());
    CloseFiler(*filer);
}

void ReadStack(const fs::path& path) {
    const auto filer = OpenFiler("Legacy", path, DataFiler::ReadOnly);
    auto& element = dynamic_cast<AcquisitionElement&>(*filer->GetElement(DataElementCategory::Acquisition));
    FrameBuffer stack;
    element.ReadFrameBuffer(stack, nullptr);
    Check(element.GetStatus());
    CloseFiler(*filer);
}

bool AddSpeedRows(const std::string& name, Version version) {
    // The version is captured by value, because this parameter is gone once the function returns.
    AddRow(name + ": read 128 frames of 1024 x 1024", AtMost(1.2), [version](Trial& trial) {
        const fs::path path = trial.Path("stack");
        // The stack is a temporary, so its 256 MiB are released before the reads are compared.
        WriteStack(path, version, MakeStack());
        trial.Compare([&] { ReadStack(path); }, [&] { BareRead(path, version); });
    });
    return AddRow(name + ": write 128 frames of 1024 x 1024", AtMost(1.5), [version](Trial& trial) {
        const FrameBuffer stack = MakeStack();
        const fs::path path = trial.Path("stack");
        trial.Compare([&] { WriteStack(path, version, stack); }, [&] { BareWrite(path, version, stack); },
                      [&] { fs::remove(path); });
    });
}

const bool rows[] = {
    AddSpeedRows("SWLI version 4", version4),
    AddSpeedRows("SWLI version 2", version2),
    AddRow("SWLI: memory to write and read 128 frames of 1024 x 1024", MebibytesAtMost(16),
           [](Trial& trial) {
               const FrameBuffer stack = MakeStack();
               const auto work = [&] {
                   // The measured work takes version 4, whose file the filer creates itself. The
                   // stack is made outside, so building it is not part of that work.
                   WriteStack(trial.Path("stack"), version4, stack);
                   ReadStack(trial.Path("stack"));
               };
               trial.MeasureMemory(work, stackBytes);
           }),
};

}  // namespace
}  // namespace Vosk::Dodivizod::Benchmarks
