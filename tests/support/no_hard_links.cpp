// Preloaded into a program under test (LD_PRELOAD), this stands for a file system without hard
// links (FAT, some network shares): every attempt to make one fails as it would there.
#include <cerrno>

extern "C" int link(const char*, const char*) {
    errno = EPERM;
    return -1;
}

extern "C" int linkat(int, const char*, int, const char*, int) {
    errno = EPERM;
    return -1;
}
