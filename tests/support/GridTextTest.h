#pragma once

#include <string>

#include "tests/support/StorageTest.h"

namespace Vosk::Dodivizod::Tests {

/// How a test reaches a text format whose header gives the size of a grid: its filer, its sample, whose grid is
/// 7 by 6 from the origin, and fields of its header.
struct GridTextNames {
    std::string format;
    std::string sample;
    std::string widthField;
    std::string heightField;
    /// A text that the host may set.
    std::string textField;
};

class GridTextTest : public StorageTest {
protected:
    /// Once the header is in the file, the same size is taken and another one fails, by the camera window or by
    /// name; the surface still comes back in the stored grid; and a change at close fails and leaves the file's
    /// bytes as they were.
    void ExpectStoredHeaderTakesNoChange(const GridTextNames& names) const;
};

}  // namespace Vosk::Dodivizod::Tests
