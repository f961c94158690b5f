#pragma once
// Everything that differs between operating systems, chosen when the programs are built.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Paths pass through the programs as UTF-8 strings (on Linux, as the bytes the system gives).

// The program's command-line arguments, the program's own name first.
std::vector<std::string> Arguments(int argc, char** argv);

// Full path of the running program.
std::string ExecutablePath();

// The file name under which an archive name (bytes of the game's code page) is stored on disk.
std::string FileNameOf(std::string_view archiveName);

// A path string as the standard library's file-system calls take it, and back.
std::filesystem::path FsPath(const std::string& path);
std::string PathString(const std::filesystem::path& path);

// Opens a file as std::fopen does, with the same modes; nullptr and errno on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Orders the repacker's list names: negative, zero or positive like strcmp.
int CompareNames(std::string_view a, std::string_view b);

// How many cores the process may run on: those of its CPU affinity mask (as taskset or a
// container's CPU set limits it), not all the machine's.
unsigned UsableCores();

// Sets the process up for the console programs: console bytes pass unchanged (a console window
// shows them as UTF-8), and a write beyond a file-size limit fails with an error instead of
// killing the process.
void PrepareProcess();

// Moves a file's read position to offset; returns 0 or the error number.
int Seek(std::FILE* file, std::uint64_t offset);

// The size of an open file; EISDIR when it is a directory. Returns 0 or the error number.
int FileSize(std::FILE* file, std::uint64_t& size);

// Pushes a file's written data to the device; returns 0 or the error number.
int SyncFile(std::FILE* file);

// Deletes the file at path (never a directory); returns 0 or the error number.
int RemoveFile(const std::string& path);

// Makes to a second name (a hard link) of the file at from; returns 0 or the error number.
int HardLink(const std::string& from, const std::string& to);

// Puts the file at from in the place of the file at to, replacing it; returns 0 or the error number.
int ReplaceFile(const std::string& from, const std::string& to);

}  // namespace platform
