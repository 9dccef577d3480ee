/*
 * Provides the expected maps, the names and bit depths of the samples, and header-only files for
 * tests that write blocks themselves. The maps are built anew for each test and cover the same
 * window as the samples.
 */
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {

/// A test of SWLI files, with the four maps that the samples hold.
class SwliTest : public StorageTest {
protected:
    static std::string SampleName(int version, const char* extension = ".bin") {
        return "swli-" + std::to_string(version) + extension;
    }
    static int SampleBits(int version) { return version == 2 ? 10 : version == 4 ? 12 : 8; }

    static IntMatrix2D Map(AcquisitionElement& element, const std::string& name, const Window2D* window = nullptr) {
        IntMatrix2D map;
        element.ReadIntMatrix(name, map, window);
        EXPECT_TRUE(Succeeded(element)) << name;
        return map;
    }

    /// A sample cut down to its header, in which no block has an offset or a size.
    Path SampleWithoutBlocks(int version) const {
        // The result is always the scratch file, so a second call replaces the file of the first.
        const Path path = Scratch();
        WriteBytes(path, ReadBytes(SamplePath(SampleName(version)))
                             .substr(0, version == 1   ? 1024
                                        : version == 2 ? 1004
                                                       : 2000));
        const auto early = {60U, 88U};
        const auto late = {200U, 300U, 308U, 388U, 480U};
        for (const std::size_t offset : version <= 2 ? early : late) {
            // Eight zero bytes clear an offset and the size behind it. Version 3 keeps peak frame
            // and contrast together under 300, so the pair at 308 is cleared only for version 4.
            if (offset != 308 || version == 4) Corrupt(path, offset, std::string(8, '\0'));
        }
        return path;
    }

    const IntMatrix2D peakFrame = MakeIntMatrix(sampleWindow, [](int row, int column) { return row + column; });
    // Absolute values are needed because versions 2 and 3 store the contrast unsigned and refuse
    // negative numbers.
    const IntMatrix2D contrast =
        MakeIntMatrix(sampleWindow, [](int row, int column) { return std::abs(SampleCount(row, column)); });
    const IntMatrix2D mask = MakeIntMatrix(sampleWindow, [](int row, int column) {
        return IsSampleHole(row, column) ? std::nullopt : std::optional(1.0);
    });
    const IntMatrix2D dispersion = MakeIntMatrix(sampleWindow, [](int /*row*/, int column) { return column - 2; });
};

}  // namespace Vosk::Dodivizod::Tests
