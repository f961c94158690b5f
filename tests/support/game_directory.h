#pragma once
// A temporary game directory for end-to-end tests: the programs are copied into it and run
// there from another current directory, with standard input fed from a string.
//
// The environment can point the tests at other builds of the programs:
//   ZERIN_TEST_BIN_DIR     where the programs are (default: this build's bin directory)
//   ZERIN_TEST_EXE_SUFFIX  appended to program names (".exe"; the default of a Windows build)
//   ZERIN_TEST_RUNNER      a command that runs them ("wine")

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct RunResult {
    std::string out;  // standard output, byte for byte
    int status = -1;  // exit status
};

class GameDirectory {
public:
    GameDirectory();
    // A game directory of the given name (UTF-8), alone in a temporary directory of its own.
    explicit GameDirectory(const std::string& name);
    ~GameDirectory();
    GameDirectory(const GameDirectory&) = delete;
    GameDirectory& operator=(const GameDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path the programs print for a file of the game directory ("GLOBAL/VOC/A.VOC").
    std::string Printed(const std::string& relative) const;

    void Write(const std::string& relative, const Bytes& bytes) const;
    void WriteText(const std::string& relative, const std::string& text) const;
    Bytes Read(const std::string& relative) const;
    std::string ReadText(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Every file under the directory (programs excluded), relative, sorted.
    std::vector<std::string> Files() const;

    // Copies the program in (once) and runs it with the given standard input. A non-zero
    // fileSizeLimit caps the size of files the program may write (as `ulimit -f` does).
    RunResult Run(const std::string& program, const std::string& input = {},
                  const std::vector<std::string>& arguments = {}, std::uint64_t fileSizeLimit = 0) const;
    // Adds a variable ("NAME=value") to the environment of every later run.
    void AddEnvironment(const std::string& assignment) { environment_.push_back(assignment); }
    // Runs the programs as on a file system without hard links (POSIX builds only).
    void WithoutHardLinks();
    // Runs the programs as on a machine of the given number of cores, where only the given
    // number of threads can be started besides the main one (POSIX builds only).
    void WithThreadLimit(unsigned cores, unsigned threads);
    // Runs the programs from now on as a user whom permission bits stop (see unprivileged.h),
    // handing the game directory to that user before each run. Returns why that cannot be done
    // here, for the test to skip with, or "".
    std::string AsUnprivilegedUser();
    // Starts the program as Run does and returns its process id at once; Finish waits for it.
    int Start(const std::string& program, const std::string& input = {},
              const std::vector<std::string>& arguments = {}, std::uint64_t fileSizeLimit = 0) const;
    RunResult Finish(int pid) const;

private:
    // Loads a library into every later run ahead of the others (LD_PRELOAD).
    void Preload(const std::string& library);

    std::filesystem::path root_;  // what the destructor removes: path_ or its parent
    std::filesystem::path path_;
    std::vector<std::string> environment_;
    bool unprivileged_ = false;
};

// Runs a program that is no part of a game directory (a test tool such as bsagen) with the given
// arguments, its standard output discarded; returns its exit status.
int RunTool(const std::string& executable, const std::vector<std::string>& arguments);

// True when the programs under test are the Windows build (ZERIN_TEST_EXE_SUFFIX ".exe"). Where
// the platforms differ by design, a test states each one's expectation: Windows prints paths
// with "\\" and a drive, and its file system takes "Global" and "GLOBAL" for one directory.
bool TestingWindows();

// A list's path under the game directory as the repacker spells it ("GLOBAL/VOC/Files.txt"),
// for Printed(). It reaches the lists through the root "Global", and the Windows build prints
// that spelling; the Linux build, on a file system that tells case apart, uses "GLOBAL".
std::string RepackListPath(const std::string& type);

// The error report a program prints for a failure of the given kind and message.
std::string Report(const std::string& program, const std::string& kind, const std::string& message);

// Byte strings for readable expectations.
Bytes ToBytes(const std::string& text);
std::string ToString(const Bytes& bytes);

// Builds an archive from (name, data) pairs, laid out here without the production encoder: the
// count (16 bits), the entries' data back to back, then an 18-byte record per entry: 14 bytes
// of name, zero-filled (a longer name is cut to 14), and the size (32 bits); little-endian.
Bytes MakeArchive(const std::vector<std::pair<std::string, Bytes>>& entries);
