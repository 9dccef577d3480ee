/*
 * Exercises OverlappedBatches, which runs a work function over numbered batches, on a second
 * thread where there are enough of them, while the caller announces its progress with Reach. With
 * a lead of 1 or more the work runs ahead, and Reach answers whether the batch passed. With a lead
 * of 0 the work follows the caller, and Finish gives the verdict. Atomics carry what the work saw
 * back to the test.
 */
#include <signal.h>

#include <array>
#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include "dodivizod/storage/Platform/OverlappedBatches.h"

namespace Vosk::Dodivizod::Storage {
namespace {

constexpr std::size_t many = 64;

/// What the work saw of each batch. Written on the second thread, read on the caller's once it has ended.
struct Seen {
    std::array<std::atomic<bool>, many> worked{};
    std::array<std::atomic<std::size_t>, many> callerAt{};  // How many batches the caller had come to.
    std::atomic<std::size_t> count = 0;
};

// Counts of batches too few and enough for a second thread, and leads that let the work run one batch, three, or all
// of them ahead.
constexpr std::array counts = {std::size_t{3}, many};

TEST(WorkOnASecondThread, WorkBeforeUseIsDoneAheadAndStopsTheCallerAtTheFirstRefusal) {
    for (const std::size_t count : counts) {
        for (const std::size_t lead : {std::size_t{1}, std::size_t{3}, count}) {
            SCOPED_TRACE(testing::Message() << count << " batches, lead " << lead);
            // One batch lies beyond the refused one, to show that the work stops: of 3 batches
            // number 1 is refused, of 64 number 62.
            const std::size_t refused = count - 2;
            Seen seen;
            std::atomic<std::size_t> came = 0;
            {
                OverlappedBatches batches(count, lead, [&](std::size_t batch) {
                    seen.callerAt[batch] = came.load();
                    seen.worked[batch] = true;
                    ++seen.count;
                    return batch != refused;
                });
                for (std::size_t batch = 0; batch < count; ++batch) {
                    // Stored before Reach, so that work which this call lets start already sees
                    // the caller at this batch.
                    came = batch + 1;
                    const bool passed = batches.Reach(batch);
                    EXPECT_EQ(passed, batch < refused) << batch;
                    if (!passed) break;
                    EXPECT_TRUE(seen.worked[batch]) << "the work on batch " << batch << " is done before its use";
                }
            }
            EXPECT_EQ(seen.count, refused + 1) << "no batch after the refused one is worked";
            for (std::size_t batch = 0; batch <= refused; ++batch) {
                // A batch may start once the caller is within the lead of it: with lead 3, batch 5
                // needs the caller at 3 or more. Adding on both sides keeps the unsigned values
                // from wrapping below zero.
                EXPECT_GE(seen.callerAt[batch] + lead, batch + 1) << "batch " << batch << " began too early";
            }
        }
    }
}

TEST(WorkOnASecondThread, WorkAfterFillBeginsOnlyOnTheBatchesThatTheCallerHasFilled) {
    for (const std::size_t count : counts) {
        SCOPED_TRACE(testing::Message() << count << " batches");
        std::array<std::atomic<bool>, many> filled{};
        Seen seen;
        const auto check = [&](std::size_t refused) {
            OverlappedBatches batches(count, 0, [&](std::size_t batch) {
                ++seen.count;
                // Work that began before the fill would return false here and so turn the answer
                // of Finish to false.
                return filled[batch] && batch != refused;
            });
            for (std::size_t batch = 0; batch < count; ++batch) {
                filled[batch] = true;
                if (!batches.Reach(batch)) break;
            }
            return batches.Finish();
        };
        // No batch has the number count, so this run refuses none.
        EXPECT_TRUE(check(count));
        EXPECT_EQ(seen.count, count);
        for (std::atomic<bool>& batch : filled) batch = false;
        EXPECT_FALSE(check(count / 2));
    }
}

TEST(WorkOnASecondThread, ACallerThatLeavesStopsTheWork) {
    std::atomic<std::size_t> worked = 0;
    {
        OverlappedBatches batches(many, 1, [&](std::size_t) {
            ++worked;
            return true;
        });
        ASSERT_TRUE(batches.Reach(0));
    }
    EXPECT_LE(worked, 2U) << "only the batch that the caller came to and the one after it may be worked";
}

TEST(WorkOnASecondThread, TakesNoneOfTheHostsSignals) {
    const auto blocked = [](int signal) {
        sigset_t mask;
        // With a null set the call changes nothing and only reads the calling thread's mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        return sigismember(&mask, signal) == 1;
    };
    ASSERT_FALSE(blocked(SIGINT));
    std::atomic<int> open = 0;
    {
        OverlappedBatches batches(many, many, [&](std::size_t) {
            // Counts a batch if even one of the three signals is unblocked on the thread that
            // works it.
            open += blocked(SIGINT) && blocked(SIGTERM) && blocked(SIGUSR1) ? 0 : 1;
            return true;
        });
        EXPECT_FALSE(blocked(SIGINT)) << "the caller's own mask is as it was";
        EXPECT_TRUE(batches.Reach(many - 1));
    }
    EXPECT_EQ(open, 0) << "batches worked with a signal open";
}

TEST(WorkOnASecondThread, AnExceptionOfTheWorkReachesTheCallerAtItsBatch) {
    for (const std::size_t count : counts) {
        SCOPED_TRACE(testing::Message() << count << " batches");
        const auto work = [](std::size_t batch) {
            if (batch == 2) throw std::runtime_error("batch 2");
            return true;
        };
        OverlappedBatches before(count, count, work);
        EXPECT_TRUE(before.Reach(0));
        EXPECT_TRUE(before.Reach(1));
        EXPECT_THROW(before.Reach(2), std::runtime_error);

        OverlappedBatches after(count, 0, work);
        const auto reachAll = [&] {
            for (std::size_t batch = 0; batch < count; ++batch) {
                if (!after.Reach(batch)) break;
            }
            return after.Finish();
        };
        // With 3 batches the throwing one is the last, so the exception may come out of Finish
        // instead of Reach; the lambda covers both.
        EXPECT_THROW(reachAll(), std::runtime_error);
    }
}

}  // namespace
}  // namespace Vosk::Dodivizod::Storage
