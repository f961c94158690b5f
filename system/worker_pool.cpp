#include "worker_pool.h"

#include <system_error>

#include "platform.h"

unsigned WorkerPool::DefaultWorkers() {
    unsigned cores = platform::UsableCores();
    return cores > 1 ? cores - 1 : 0;
}

WorkerPool::WorkerPool(unsigned workers) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        try {
            threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // The system starts no more threads (a limit on processes, no memory for a stack).
            // The workers that did start do the work; without any, the waiting thread does it
            // all, as on one core.
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    ready_.notify_one();
}

bool WorkerPool::RunQueuedJob() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return false;
        job = std::move(queue_.front());
        queue_.pop_front();
    }
    job();  // a packaged task: its exception goes to its future
    return true;
}

void WorkerPool::Work() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
        }
        RunQueuedJob();  // finds none when a waiting thread took the job first
    }
}
