#include "platform.h"

#include <csignal>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string ExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// Names are kept as the bytes the archive holds.
std::string FileNameOf(std::string_view archiveName) { return std::string(archiveName); }

std::filesystem::path FsPath(const std::string& path) { return path; }

std::string PathString(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// A fixed, locale-independent order: plain byte order. Names of upper-case letters, digits and
// dots then come out dot, digits, letters, and every machine builds the same archive.
int CompareNames(std::string_view a, std::string_view b) { return a.compare(b); }

unsigned UsableCores() {
#ifdef __linux__
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(CPU_COUNT(&cores));
#endif
    // A system without affinity masks, or a machine of more cores than a cpu_set_t holds.
    return std::thread::hardware_concurrency();
}

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

int Seek(std::FILE* file, std::uint64_t offset) {
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : errno;
}

int FileSize(std::FILE* file, std::uint64_t& size) {
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return EISDIR;
    size = static_cast<std::uint64_t>(status.st_size);
    return 0;
}

int SyncFile(std::FILE* file) { return ::fsync(::fileno(file)) == 0 ? 0 : errno; }

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int HardLink(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int ReplaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
