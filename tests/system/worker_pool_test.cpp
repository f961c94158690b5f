#include "worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

#include "platform.h"

namespace {

// Puts the calling thread's affinity mask back as it was.
struct KeptAffinity {
    cpu_set_t mask;
    KeptAffinity() { sched_getaffinity(0, sizeof mask, &mask); }
    ~KeptAffinity() { sched_setaffinity(0, sizeof mask, &mask); }
};

}  // namespace

// The cores counted are those the process may use (taskset, a container's CPU set), not all
// the machine's: a run held to one core starts no worker.
TEST(WorkerPool, CountsTheCoresOfTheAffinityMask) {
    KeptAffinity kept;
    std::vector<int> allowed;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &kept.mask)) allowed.push_back(core);
    }
    for (std::size_t count = 1; count <= allowed.size() && count <= 3; ++count) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(platform::UsableCores(), count);
        EXPECT_EQ(WorkerPool::DefaultWorkers(), count - 1);
    }
}
