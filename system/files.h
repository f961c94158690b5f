#pragma once
// Checked file I/O for the console programs. Every failure becomes a Failure that names the
// path the program built; short reads at the end of a file are not failures.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"


// The existence tests. Only "no such file" and "not a directory" (a file where the path needs
// a folder) mean that nothing stands at path; any other failure to look (no permission to
// search a folder, an I/O error) throws ExamineError, for a folder that cannot be read is not
// an empty one, and taking it for one would silently leave its files out.

// True when anything (file, directory, link) stands at path.
bool PathExists(const std::string& path);

// True when a regular file, or a link to one, stands at path.
bool IsRegularFile(const std::string& path);

// True when a directory, or a link to one, stands at path.
bool IsDirectory(const std::string& path);

// Creates a directory and its missing parents; existing ones stay as they are.
void CreateDirectories(const std::string& path);

// Deletes the file at path if there is one.
void RemoveFileIfExists(const std::string& path);

// The whole content of a file.
Bytes ReadWholeFile(const std::string& path);

// The whole content of a file, or nothing when nothing stands at path. One attempt to open it
// where it is there: the tree's record reads thousands of files, and most of them are.
std::optional<Bytes> ReadFileIfPresent(const std::string& path);

// At most maxBytes from the start of a file; fewer when the file is shorter.
Bytes ReadFileStart(const std::string& path, std::size_t maxBytes);

// Creates (or replaces) a file and writes bytes into it.
void WriteWholeFile(const std::string& path, const Bytes& bytes);

// A file open for reading at any offset.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t Size() const { return size_; }
    // Reads up to count bytes at offset; returns how many there were.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t count);
    // Reads count bytes at offset; those beyond the end of the file read as zeros.
    void ReadPadded(std::uint64_t offset, std::uint8_t* data, std::size_t count);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

// A file created for writing (an existing one is removed first); every write is checked.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const std::uint8_t* data, std::size_t count);
    void Write(const Bytes& bytes) { Write(bytes.data(), bytes.size()); }
    // Flushes, optionally syncs to the device, and closes; a failure of any step is reported.
    void Close(bool sync = false);
    // Closes without checks, for a file that is being given up.
    void Abandon();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<char[]> buffer_;
    std::FILE* file_ = nullptr;
};

// What a copy does to each piece before it is written: the piece, and where it starts counted
// from the start of the copy.
using PieceTransform = std::function<void(std::span<std::uint8_t> piece, std::uint64_t position)>;

// Copies count bytes of in, from offset on, to out, in pieces of 1 MiB (so memory does not grow
// with the file), through transform when there is one. It stops early where the input ends (a
// short archive, a file that shrank while it was read). Returns how many bytes it copied.
std::uint64_t CopyBytes(InputFile& in, std::uint64_t offset, std::uint64_t count, OutputFile& out,
                        const PieceTransform& transform = {});

// Keeps the file at path also under keptPath: as a second name of the same file (a hard link)
// where the file system allows one, else as a checked copy, synced to the device, that appears
// under keptPath only once it is complete.
void KeepFileAs(const std::string& path, const std::string& keptPath);

// The list files a run writes, each opened at its first line and then kept open, so a line
// costs one write to the system rather than an open, a write and a close: on an archive of
// many small entries those two calls were about a tenth of a raw unpack. Nothing is buffered:
// each line reaches the system before Append returns, so a run that stops at some entry leaves
// the lists as they stood after the entry before.
class ListFiles {
public:
    ListFiles() = default;
    ~ListFiles();
    ListFiles(const ListFiles&) = delete;
    ListFiles& operator=(const ListFiles&) = delete;

    // Appends one line, ended by CR LF, to the list at path, which is made first if it is missing.
    void Append(const std::string& path, const std::string& line);
    // Closes every list, reporting a list that could not be closed.
    void Close();

private:
    // Each type has its list, and an archive may bring any number of unknown types: past this
    // many, every list is closed before another is opened.
    static constexpr std::size_t kMostOpen = 32;

    struct OpenList {
        std::string path;
        std::FILE* file;
    };
    std::vector<OpenList> open_;
};

// A new version of a file, written beside it under a temporary name and put in its place only
// by Commit; until then the old file stays untouched, and a writer dropped without Commit
// removes its temporary file.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    OutputFile& out() { return out_; }
    // Flushes the new version, syncs it to the device and closes it; it is then complete
    // beside the old file.
    void Complete();
    // Puts the new version in the old file's place (completing it first if need be).
    void Commit();

    static std::string TemporaryPath(const std::string& target) { return target + ".tmp"; }

private:
    std::string target_;
    OutputFile out_;
    bool completed_ = false;
    bool committed_ = false;
};
