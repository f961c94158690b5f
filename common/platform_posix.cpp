#include "platform.h"

#include <csignal>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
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

// Straight system calls: the C library's append mode would also seek to the end and ask for
// the file's block size, two more calls for each of the tens of thousands of list lines.
int AppendToFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int HardLink(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int ReplaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
