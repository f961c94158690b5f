#pragma once
// A few threads that run jobs ahead of the one thread that writes their results. The console
// programs keep every file, list line and console line on their main thread, in entry order;
// only the work between reading bytes and writing bytes (encoding, decoding and mapping
// pictures) runs here. A job's exception reaches whoever waits for its result, so the main
// thread reports it at that job's turn, as if it had done the work itself. The main thread
// counts as one of the pool's cores: while it waits for a result it runs queued jobs itself.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

class WorkerPool {
public:
    // One worker for each core the process may use but the main thread's. On a single core
    // there are none, and each job runs on the thread that waits for it, when it waits:
    // exactly the one-thread run.
    static unsigned DefaultWorkers();

    // Starts the workers; when the system refuses a thread, the pool makes do with those that
    // started, or none.
    explicit WorkerPool(unsigned workers = DefaultWorkers());
    // Waits for the jobs that are running; jobs not yet started are dropped.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

    // Runs the oldest job not yet started on the calling thread; false when there is none.
    bool RunQueuedJob();

    // Waits for a result of this pool, running queued jobs meanwhile, so a thread that waits
    // for the workers does their work rather than sleeping.
    template <class Result>
    void WaitHelping(const std::future<Result>& result) {
        while (result.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
            if (!RunQueuedJob()) {
                result.wait();
                return;
            }
        }
    }

    template <class Job>
    std::future<std::invoke_result_t<Job>> Submit(Job job) {
        using Result = std::invoke_result_t<Job>;
        if (threads_.empty()) return std::async(std::launch::deferred, std::move(job));
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        std::future<Result> result = task->get_future();
        Enqueue([task] { (*task)(); });
        return result;
    }

private:
    void Enqueue(std::function<void()> job);
    void Work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
