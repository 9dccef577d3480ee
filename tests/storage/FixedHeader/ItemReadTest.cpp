// The loops that every fixed-header format's reads share.

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "dodivizod/storage/FixedHeader/ItemRead.h"
#include "tests/support/StorageTest.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace Storage;
using ItemReads = ScratchTest;

// Both fills go into the one cell of the matrix, so the finite 1.0 hides the infinity before it.
// Only allFinite, which the fills of one read share, can still tell of it.
TEST_F(ItemReads, WhetherAllValuesAreFiniteCountsEveryFillOfARead) {
    const std::array<double, 2> stored = {INFINITY, 1.0};
    WriteBytes(Scratch(), std::string_view(reinterpret_cast<const char*>(stored.data()), sizeof(stored)));
    const File file(Scratch().string(), File::Mode::Read);
    const Window2D one(0, 0, 1, 1);
    DataInfo info;
    info.dataWindow = one;
    DoubleMatrix2D matrix(one);
    const ItemRead<DoubleMatrix2D> read{"Surface", file, info, {one, one}, matrix, 1.0, {}};
    // Each double takes 8 bytes, so position 0 holds the infinity and position 8 the 1.0.
    for (const std::uint64_t position : {0U, 8U}) {
        info.dataPosition = position;
        read.FromBinary<double, std::endian::native>();
    }
    EXPECT_EQ(matrix[0][0], 1.0);
    EXPECT_EQ(read.allFinite, false) << "the first fill gave +inf";
}

TEST_F(ItemReads, AScaledValueWithDataNeverBecomesTheNoDataMark) {
    constexpr double largest = std::numeric_limits<double>::max();
    const ScaleBelowLimit<std::int32_t> belowLimit{100, largest / 2, largest};
    const ScaleUnlessNoData<std::int64_t> unlessNoData{-1, largest / 2, largest};
    EXPECT_EQ(belowLimit(1), largest / 2);
    // 2 times half the largest double is exactly the largest, which is the mark here, so the rule
    // gives infinity instead.
    EXPECT_EQ(belowLimit(2), INFINITY) << "which the read's check refuses";
    EXPECT_EQ(belowLimit(100), largest);
    EXPECT_EQ(unlessNoData(2), INFINITY);
    EXPECT_EQ(unlessNoData(-1), largest);
    // The product is the negative of the mark, which is an ordinary height and stays as it is.
    EXPECT_EQ(unlessNoData(-2), -largest);
    EXPECT_TRUE(belowLimit.NeedsGuard() && unlessNoData.NeedsGuard());
    // Where no stored value can reach the mark, a read takes the rule without its guard.
    EXPECT_FALSE((ScaleBelowLimit<std::int32_t>{100, 1e298, largest}.NeedsGuard()));
    // The largest magnitude of 64 bits, about 9.2e18, times 1e288 gives 9.2e306, still below the
    // largest double of about 1.8e308.
    EXPECT_FALSE((ScaleUnlessNoData<std::int64_t>{-1, 1e288, largest}.NeedsGuard()));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
