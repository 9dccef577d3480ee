#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

namespace Vosk::Dodivizod::Storage {

/// Work on each batch of a large transfer, done on a second thread while the caller moves other batches to or from
/// a file, so that a look at values that must come from memory costs little more than the transfer itself.
///
/// The caller comes to the batches in order, from 0. The work runs on them in the same order, each once, and answers
/// whether the batch passed; it stops at the first that does not. With a lead, the work on a batch may begin once the
/// caller has come to the batch that many before it, and on the first `lead` batches at once; the caller waits at each
/// batch until the work on it is done: work before a write. Without a lead, the work on a batch begins once the caller
/// has come to it: work after a read, on the batch that the caller has just filled.
///
/// The work touches only its own batch and what is safe to share between threads; never the HDF5 library, which is
/// built for one thread at a time. It allocates nothing and throws nothing, and the caller raises any failure: a
/// thread that used the heap would get an arena of its own, which would stay in the host's address space. An
/// exception that the work throws all the same is rethrown to the caller.
///
/// With few batches, or when no thread can be started, the caller's thread does the work on each batch when it comes
/// to it, as the second thread would have done it.
class OverlappedBatches {
public:
    using Work = std::function<bool(std::size_t batch)>;

    OverlappedBatches(std::size_t count, std::size_t lead, Work work);
    /// Stops the work after the batch at hand, and waits for it.
    ~OverlappedBatches();
    OverlappedBatches(const OverlappedBatches&) = delete;
    OverlappedBatches& operator=(const OverlappedBatches&) = delete;

    /// The caller has come to `batch`, the one after the last. With a lead, waits for the work on it and answers
    /// whether it and all before passed; the caller must not go on when they did not. Without a lead, hands the batch,
    /// which the caller has filled, on to the work, and answers whether no batch has failed so far. An exception of
    /// the work comes from the call that would have answered false for it.
    bool Reach(std::size_t batch);
    /// Waits for the work on every batch that the caller has come to, and answers whether all passed.
    bool Finish();

private:
    // A thread takes tens of microseconds to start, which pays from a few batches of a mebibyte on.
    static constexpr std::size_t fewestForThread = 4;

    static void* Start(void* batches) noexcept;
    void Run() noexcept;
    /// With the lock held.
    bool Passed() const;

    std::size_t count_;
    std::size_t lead_;
    Work work_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t reached_ = 0;  // Batches that the caller has come to.
    std::size_t done_ = 0;     // Batches that passed.
    bool refused_ = false;     // A batch did not pass, and the work has ended.
    bool stopping_ = false;
    std::exception_ptr failure_;
    bool threaded_ = false;
    pthread_t thread_{};
};

}  // namespace Vosk::Dodivizod::Storage
