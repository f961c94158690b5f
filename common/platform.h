#pragma once
// Everything that differs between operating systems, chosen when the programs are built.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Full path of the running program.
std::string ExecutablePath();

// Orders the repacker's list names: negative, zero or positive like strcmp.
int CompareNames(std::string_view a, std::string_view b);

// Sets the process up for the console programs: console bytes pass unchanged, and a write
// beyond a file-size limit fails with an error instead of killing the process.
void PrepareProcess();

// Moves a file's read position to offset; returns 0 or the error number.
int Seek(std::FILE* file, std::uint64_t offset);

// The size of an open file; EISDIR when it is a directory. Returns 0 or the error number.
int FileSize(std::FILE* file, std::uint64_t& size);

// Pushes a file's written data to the device; returns 0 or the error number.
int SyncFile(std::FILE* file);

// Deletes the file at path (never a directory); returns 0 or the error number.
int RemoveFile(const std::string& path);

// Puts the file at from in the place of the file at to, replacing it; returns 0 or the error number.
int ReplaceFile(const std::string& from, const std::string& to);

}  // namespace platform
