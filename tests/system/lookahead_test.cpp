#include "lookahead.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Items 0..count-1; every third has no job, item `failing` fails in its job, and every job
// answers its item's number as text.
Lookahead<std::string> Items(WorkerPool& pool, std::size_t count, std::size_t failing) {
    return Lookahead<std::string>(
        pool, count,
        [failing](std::size_t k) -> std::optional<Lookahead<std::string>::Job> {
            if (k % 3 == 2) return std::nullopt;
            return Lookahead<std::string>::Job{[k, failing]() -> std::string {
                                                   if (k == failing) throw std::runtime_error("item " + std::to_string(k));
                                                   return std::to_string(k);
                                               },
                                               1};
        },
        LookaheadWindow{4, 100});
}

// What Take gives for each item until the first failure, which ends the list.
std::vector<std::string> TakeAll(Lookahead<std::string> items, std::size_t count) {
    std::vector<std::string> taken;
    try {
        for (std::size_t k = 0; k < count; ++k) taken.push_back(items.Take(k).value_or("-"));
    } catch (const std::runtime_error& failure) {
        taken.push_back(std::string("failed: ") + failure.what());
    }
    return taken;
}

}  // namespace

// With no workers, with one and with several, the results come in item order and the first
// failing item ends the run at its turn, whatever ran first.
TEST(Lookahead, ResultsAndTheFirstFailureComeInItemOrder) {
    const std::vector<std::string> expected = {"0", "1", "-", "3", "4", "-", "failed: item 6"};
    for (unsigned workers : {0u, 1u, 3u}) {
        WorkerPool pool(workers);
        EXPECT_EQ(TakeAll(Items(pool, 12, 6), 12), expected) << workers << " workers";
    }
}

// The thread that waits runs queued jobs itself: with the only worker held up, every item still
// comes, taken by the waiting thread.
TEST(Lookahead, TheWaitingThreadRunsQueuedJobs) {
    WorkerPool pool(1);
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::future<void> holding = pool.Submit([&started, released] {
        started.set_value();
        released.wait();
    });
    started.get_future().wait();
    EXPECT_EQ(TakeAll(Items(pool, 9, 99), 9), (std::vector<std::string>{"0", "1", "-", "3", "4", "-", "6", "7", "-"}));
    release.set_value();
    holding.get();
}
