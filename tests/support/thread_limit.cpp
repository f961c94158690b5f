// Preloaded into a program under test (LD_PRELOAD), this stands for a machine of
// ZERIN_TEST_CORES cores, all of them the process's to use, on which it may start only
// ZERIN_TEST_THREADS threads (a limit on processes, as RLIMIT_NPROC sets one): every
// pthread_create after those fails with EAGAIN, as it would there.
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/sysinfo.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

unsigned Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 0;
}

std::atomic<unsigned> tried{0};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (tried++ >= Setting("ZERIN_TEST_THREADS")) return EAGAIN;
    return real(thread, attributes, start, argument);
}

extern "C" int get_nprocs() { return static_cast<int>(Setting("ZERIN_TEST_CORES")); }

extern "C" int sched_getaffinity(pid_t, size_t size, cpu_set_t* cores) {
    CPU_ZERO_S(size, cores);
    for (unsigned core = 0; core < Setting("ZERIN_TEST_CORES"); ++core) CPU_SET_S(core, size, cores);
    return 0;
}
