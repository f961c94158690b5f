#include "platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef ReplaceFile  // <windows.h> maps the name to its own A/W functions

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <string>

// Paths travel through the programs as strings of the ANSI code page, the encoding in which the
// C library's fopen and the file-system calls taking char take them; the archive's 8-bit names
// are text of that code page too.

namespace platform {

namespace {

std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    int size = static_cast<int>(wide.size());
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

}  // namespace

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

// The list order is the user's: the system's collation for the user's default locale, with no
// flags, so case counts. Should the comparison itself fail, byte order still gives a total one.
int CompareNames(std::string_view a, std::string_view b) {
    std::wstring wideA = Wide(a);
    std::wstring wideB = Wide(b);
    int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, wideA.data(), static_cast<int>(wideA.size()),
                                 wideB.data(), static_cast<int>(wideB.size()), nullptr, nullptr, 0);
    return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
}

// The console text is written with its CR LF already in place and read byte for byte (CR, LF
// and byte 26 are the line reader's to interpret): in text mode the C library would turn each
// LF into CR LF on output, and drop CRs and stop at byte 26 on input.
void PrepareProcess() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

int Seek(std::FILE* file, std::uint64_t offset) {
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0 ? 0 : errno;
}

int FileSize(std::FILE* file, std::uint64_t& size) {
    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0) return errno;
    if (status.st_mode & _S_IFDIR) return EISDIR;
    size = static_cast<std::uint64_t>(status.st_size);
    return 0;
}

int SyncFile(std::FILE* file) { return _commit(_fileno(file)) == 0 ? 0 : errno; }

int RemoveFile(const std::string& path) {
    if (DeleteFileW(Wide(path).c_str())) return 0;
    return GetLastError() == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
}

// rename refuses to replace an existing file on Windows; MoveFileEx does it in one step, and
// with write-through returns only once the move is on the disk.
int ReplaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES : EIO;
}

}  // namespace platform
