#include "dodivizod/storage/Platform/OverlappedBatches.h"

#include <signal.h>

#include <utility>

namespace Vosk::Dodivizod::Storage {
namespace {

// The work looks at values in a loop; it needs little of a stack.
constexpr std::size_t stackBytes = std::size_t{256} << 10;

}  // namespace

OverlappedBatches::OverlappedBatches(std::size_t count, std::size_t lead, Work work)
    : count_(count), lead_(lead), work_(std::move(work)) {
    if (count_ < fewestForThread) return;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    // The host's signals go to its own threads: its handlers would find little room on the small stack. The new
    // thread takes the mask of the one that starts it.
    sigset_t all;
    sigset_t former;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &former);
    // Without a thread, the caller's does the work.
    threaded_ = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                pthread_create(&thread_, &attributes, &OverlappedBatches::Start, this) == 0;
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
    pthread_attr_destroy(&attributes);
}

OverlappedBatches::~OverlappedBatches() {
    if (!threaded_) return;
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    pthread_join(thread_, nullptr);
}

bool OverlappedBatches::Reach(std::size_t batch) {
    if (!threaded_) {
        if (!refused_) refused_ = !work_(batch);
        return !refused_;
    }
    std::unique_lock lock(mutex_);
    reached_ = batch + 1;
    changed_.notify_all();
    if (lead_ == 0) return !refused_;
    changed_.wait(lock, [&] { return done_ > batch || refused_; });
    // A refusal of a later batch does not concern this one.
    return done_ > batch || Passed();
}

bool OverlappedBatches::Finish() {
    if (!threaded_) return !refused_;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ >= reached_ || refused_; });
    return Passed();
}

void* OverlappedBatches::Start(void* batches) noexcept {
    static_cast<OverlappedBatches*>(batches)->Run();
    return nullptr;
}

void OverlappedBatches::Run() noexcept {
    for (std::size_t batch = 0; batch < count_; ++batch) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || batch < reached_ + lead_; });
            if (stopping_) return;
        }
        bool passed = false;
        std::exception_ptr failure;
        try {
            passed = work_(batch);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::scoped_lock lock(mutex_);
        if (!passed) {
            refused_ = true;
            failure_ = std::move(failure);
            changed_.notify_all();
            return;
        }
        done_ = batch + 1;
        changed_.notify_all();
    }
}

bool OverlappedBatches::Passed() const {
    if (failure_) std::rethrow_exception(failure_);
    return !refused_;
}

}  // namespace Vosk::Dodivizod::Storage
