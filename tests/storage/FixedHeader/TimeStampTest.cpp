/*
 * Checks calendar arithmetic and the time stamps built on it: the days on which daylight saving
 * changes, weekdays, and stamps whose flag follows the local date.
 */
#include "dodivizod/storage/FixedHeader/TimeStamp.h"
#include "tests/support/Samples.h"

namespace Vosk::Dodivizod::Tests {
namespace {

using namespace Storage;
using TimeStamps = ScratchTest;

TEST_F(TimeStamps, DaylightSavingFollowsTheRuleOfItsYear) {
    // The day after lastDayBefore is the Sunday of the change: March 11 and November 4 in 2007,
    // but April 2 and October 29 in 2006.
    const struct {
        int year, month, lastDayBefore;
        bool after;
    } changes[] = {{2007, 3, 10, true},   {2007, 11, 3, false},  {2006, 4, 1, true},
                   {2006, 10, 28, false}, {2004, 10, 30, false}, {2015, 3, 7, true}};
    for (const auto& [year, month, day, after] : changes) {
        EXPECT_EQ(IsDaylightSavingTime(year, month, day), !after) << year << "-" << month;
        EXPECT_EQ(IsDaylightSavingTime(year, month, day + 1), after) << year << "-" << month;
    }
    EXPECT_FALSE(IsDaylightSavingTime(1965, 7, 1));
    // Sunday counts as 0, so 4 is a Thursday; 1900 had no February 29.
    EXPECT_EQ(DayOfWeek(1900, 3, 1), 4);
    EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);
}

TEST_F(TimeStamps, ATimeStampTakesTheLocalDateAndSurvivesAnyTime) {
    const TimeZone tokyo("Asia/Tokyo");
    constexpr std::int64_t eveningOfMarch10 = 1173556800;  // In 2007; Tokyo has the 11th by then.
    // The offset is in minutes west of Greenwich: nine hours east gives -540. The flag is 1
    // because the local date, the 11th, is past the change, though Tokyo itself has no daylight
    // saving.
    EXPECT_EQ(MakeTimeStamp(eveningOfMarch10), (TimeStampRecord{eveningOfMarch10, 0, -540, 1}));
    EXPECT_EQ(MakeTimeStamp(INT64_MAX), (TimeStampRecord{INT64_MAX, 0, -540, 0}));
}

}  // namespace
}  // namespace Vosk::Dodivizod::Tests
