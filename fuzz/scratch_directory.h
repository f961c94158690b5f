#pragma once
// A private directory for the targets that need files: made once per process, emptied before
// every input, removed at exit. The game directory is a subdirectory of it, so a write that
// escapes the game directory still lands where it can be seen.

#include <filesystem>

class ScratchDirectory {
public:
    // The directory of the process, emptied; game() is made again, empty.
    static const ScratchDirectory& Fresh();

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path game() const { return root_ / "game"; }

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

private:
    ScratchDirectory();
    std::filesystem::path root_;
};

// Writes bytes to a file, creating its parent directories.
void WriteFuzzFile(const std::filesystem::path& path, const void* data, std::size_t size);
