#pragma once

#include <atomic>
#include <exception>

// A request to stop a generation run, made from anywhere (another thread, a
// signal handler) and seen by the run before each picture and by the threads
// preparing pictures. Lock-free: request() is safe in a signal handler.
class Cancellation {
public:
    void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
    bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }
    // Between runs only: the next run starts unrequested.
    void reset() noexcept { requested_.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> requested_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

// What a cancelled run throws: no document was written, nothing is left
// behind, and the user asked for it, so there is nothing to show.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};
