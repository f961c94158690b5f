#include "platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef ReplaceFile  // <windows.h> maps the name to its own A/W functions

#include <shellapi.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <sys/stat.h>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>

// Paths travel through the programs as UTF-8 and reach the system as UTF-16, through the
// wide-character calls, so a game directory may have any name. The archive's 8-bit names are
// bytes of the game's code page; they are read in the ANSI code page, as the narrow-character
// calls always read them.

namespace platform {

namespace {

std::wstring Wide(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::wstring FromUtf8(std::string_view text) { return Wide(text, CP_UTF8); }

std::string ToUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    int size = static_cast<int>(wide.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// The length of text without a last character that is cut short: its first bytes wait in the
// buffer for the rest.
std::size_t WholeCharacters(const char* text, std::size_t size) {
    std::size_t start = size;  // where the last character begins
    auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    while (start > 0 && size - start < 3 && continues(start - 1)) --start;
    if (start == 0) return size;
    auto lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return size - (start - 1) < length ? start - 1 : size;
}

// The error number of a failed system call, as the POSIX build reports it. As there, only a
// missing file or folder on the way (ENOENT) means that nothing stands at the path; a file or
// folder the user may not reach is EACCES, never taken for an absent one.
int ErrorNumber(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

// Console output: the programs' UTF-8 text written to a console window as UTF-16, so the window
// shows every character whatever its code page (and the code page stays as it is).
class ConsoleOutput : public std::streambuf {
public:
    explicit ConsoleOutput(HANDLE console) : console_(console) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override {
        std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        std::size_t whole = WholeCharacters(pbase(), size);
        std::wstring wide = FromUtf8({pbase(), whole});
        DWORD written = 0;
        bool ok = wide.empty() ||
                  WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        std::memmove(buffer_, buffer_ + whole, size - whole);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(static_cast<int>(size - whole));
        return ok ? 0 : -1;
    }

private:
    HANDLE console_;
    char buffer_[4096];
};

// Sends the stream to the console through a ConsoleOutput when the handle is a console window.
// The buffer is never freed: the stream is flushed at exit, after static objects are gone.
void ShowOnConsole(std::ostream& stream, DWORD handleNumber) {
    HANDLE handle = GetStdHandle(handleNumber);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) stream.rdbuf(new ConsoleOutput(handle));
}

}  // namespace

// The arguments as the system holds them, in UTF-16: the C library's argv would carry them in
// the ANSI code page, which cannot spell every name.
std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) throw std::runtime_error("Cannot read the command line");
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::string ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return ToUtf8(path);
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

// An archive name becomes the file name the narrow-character calls gave it: its bytes read in
// the ANSI code page. A tree unpacked before paths were Unicode keeps its names.
std::string FileNameOf(std::string_view archiveName) { return ToUtf8(Wide(archiveName, CP_ACP)); }

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::path(FromUtf8(path)); }

std::string PathString(const std::filesystem::path& path) { return ToUtf8(path.wstring()); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(FromUtf8(path).c_str(), FromUtf8(mode).c_str());
}

// The list order is the user's: the system's collation for the user's default locale, with no
// flags, so case counts. Should the comparison itself fail, byte order still gives a total one.
int CompareNames(std::string_view a, std::string_view b) {
    std::wstring wideA = Wide(a, CP_ACP);
    std::wstring wideB = Wide(b, CP_ACP);
    int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, wideA.data(), static_cast<int>(wideA.size()),
                                 wideB.data(), static_cast<int>(wideB.size()), nullptr, nullptr, 0);
    return result == 0 ? a.compare(b) : result - CSTR_EQUAL;
}

unsigned UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(std::popcount(process));
    }
    // Threads spread over several processor groups have no single mask.
    return std::thread::hardware_concurrency();
}

// The console text is written with its CR LF already in place and read byte for byte (CR, LF
// and byte 26 are the line reader's to interpret): in text mode the C library would turn each
// LF into CR LF on output, and drop CRs and stop at byte 26 on input. The text is UTF-8: in a
// file or pipe it stays so, and a console window is given it in UTF-16.
void PrepareProcess() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    ShowOnConsole(std::cout, STD_OUTPUT_HANDLE);
    ShowOnConsole(std::cerr, STD_ERROR_HANDLE);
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
    return DeleteFileW(FromUtf8(path).c_str()) ? 0 : ErrorNumber(GetLastError());
}

int HardLink(const std::string& from, const std::string& to) {
    return CreateHardLinkW(FromUtf8(to).c_str(), FromUtf8(from).c_str(), nullptr) ? 0 : EPERM;
}

// rename refuses to replace an existing file on Windows; MoveFileEx does it in one step, and
// with write-through returns only once the move is on the disk.
int ReplaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(FromUtf8(from).c_str(), FromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return ErrorNumber(GetLastError());
}

}  // namespace platform
