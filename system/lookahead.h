#pragma once
// Jobs for the items ahead of the current one, running on a pool while the calling thread
// handles the items in order. The caller plans each item (on its own thread, in item order, as
// far ahead as the window allows) and takes each item's result at its turn. A failure while
// planning or in a job is rethrown when its item's turn comes, so the first failure in item
// order is the one that ends a run, and nothing after it is handled.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <optional>

#include "worker_pool.h"

// How much may be planned ahead of the item being handled.
struct LookaheadWindow {
    std::size_t jobs = 0;       // jobs not yet taken
    std::uint64_t bytes = 0;    // and the bytes they hold
};

template <class Result>
class Lookahead {
public:
    struct Job {
        std::function<Result()> work;
        std::uint64_t bytes = 0;  // what the job holds in memory until it is taken
    };
    // The job of item k, or nothing when the item needs none.
    using Planner = std::function<std::optional<Job>(std::size_t)>;

    // On a pool without workers nothing is planned ahead: each job runs when it is taken.
    Lookahead(WorkerPool& pool, std::size_t count, Planner plan, LookaheadWindow window)
        : pool_(pool), count_(count), plan_(std::move(plan)), window_(pool.workers() == 0 ? LookaheadWindow{} : window) {}

    // Item k's result, or nothing when it needed no job; k goes 0, 1, 2, ... in order.
    std::optional<Result> Take(std::size_t k) {
        Plan(k);
        Slot slot = std::move(slots_.front());
        slots_.pop_front();
        if (slot.hasJob) {
            --jobs_;
            bytes_ -= slot.bytes;
        }
        Plan(k);  // the window has room for one more: keep the workers busy meanwhile
        if (slot.failure) std::rethrow_exception(slot.failure);
        if (!slot.hasJob) return std::nullopt;
        pool_.WaitHelping(slot.result);
        return slot.result.get();
    }

private:
    struct Slot {
        bool hasJob = false;
        std::uint64_t bytes = 0;
        std::future<Result> result;
        std::exception_ptr failure;
    };

    // Plans every item up to k, and beyond it while the window has room.
    void Plan(std::size_t k) {
        while (next_ < count_ && (next_ <= k || (jobs_ < window_.jobs && bytes_ < window_.bytes))) {
            Slot slot;
            try {
                if (std::optional<Job> job = plan_(next_)) {
                    slot.hasJob = true;
                    slot.bytes = job->bytes;
                    slot.result = pool_.Submit(std::move(job->work));
                }
            } catch (...) {
                slot.failure = std::current_exception();
            }
            if (slot.hasJob) {
                ++jobs_;
                bytes_ += slot.bytes;
            }
            slots_.push_back(std::move(slot));
            ++next_;
        }
    }

    WorkerPool& pool_;
    const std::size_t count_;
    Planner plan_;
    LookaheadWindow window_;
    std::deque<Slot> slots_;
    std::size_t next_ = 0;
    std::size_t jobs_ = 0;
    std::uint64_t bytes_ = 0;
};
