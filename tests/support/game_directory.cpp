#include "game_directory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "failure.h"
#include "unprivileged.h"

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

std::string BinDir() { return Environment("ZERIN_TEST_BIN_DIR", ZERIN_BIN_DIR); }
std::string ExeSuffix() { return Environment("ZERIN_TEST_EXE_SUFFIX", ""); }
std::string Runner() { return Environment("ZERIN_TEST_RUNNER", ""); }

void WriteFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

GameDirectory::GameDirectory() {
    std::string pattern = (fs::temp_directory_path() / "zerin-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    path_ = root_;
}

GameDirectory::GameDirectory(const std::string& name) : GameDirectory() {
    path_ = root_ / name;
    fs::create_directory(path_);
}

GameDirectory::~GameDirectory() {
    std::error_code error;
    // Tests may leave read-only directories behind; make them writable so they can go.
    for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root_, error);
}

std::string GameDirectory::Printed(const std::string& relative) const {
    if (Runner().empty()) return (path_ / relative).string();
    std::string windows = "Z:" + (path_ / relative).string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

void GameDirectory::Write(const std::string& relative, const Bytes& bytes) const {
    WriteText(relative, ToString(bytes));
}

void GameDirectory::WriteText(const std::string& relative, const std::string& text) const {
    fs::create_directories((path_ / relative).parent_path());
    WriteFile(path_ / relative, text);
}

Bytes GameDirectory::Read(const std::string& relative) const { return ToBytes(ReadText(relative)); }

std::string GameDirectory::ReadText(const std::string& relative) const { return ReadFile(path_ / relative); }

bool GameDirectory::Exists(const std::string& relative) const { return fs::exists(path_ / relative); }

std::vector<std::string> GameDirectory::Files() const {
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(path_)) {
        if (!item.is_regular_file()) continue;
        std::string relative = fs::relative(item.path(), path_).generic_string();
        if (relative.find('/') == std::string::npos &&
            (relative.starts_with("unpackbsa") || relative.starts_with("repackbsa"))) {
            continue;
        }
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void GameDirectory::Preload(const std::string& library) {
    AddEnvironment("LD_PRELOAD=" + library);
    // A sanitizer build wants its runtime first among the libraries; a preloaded one only
    // replaces a few system calls.
    const char* options = std::getenv("ASAN_OPTIONS");
    AddEnvironment(std::string("ASAN_OPTIONS=") + (options != nullptr ? std::string(options) + ":" : "") +
                   "verify_asan_link_order=0");
}

void GameDirectory::WithoutHardLinks() { Preload(ZERIN_NO_HARD_LINKS); }

void GameDirectory::WithThreadLimit(unsigned cores, unsigned threads) {
    Preload(ZERIN_THREAD_LIMIT);
    AddEnvironment("ZERIN_TEST_CORES=" + std::to_string(cores));
    AddEnvironment("ZERIN_TEST_THREADS=" + std::to_string(threads));
}

std::string GameDirectory::AsUnprivilegedUser() {
    if (TestingWindows()) return "POSIX permission bits";
    std::string why = WhyPermissionsCannotBeTested();
    unprivileged_ = why.empty();
    return why;
}

RunResult GameDirectory::Run(const std::string& program, const std::string& input,
                             const std::vector<std::string>& arguments, std::uint64_t fileSizeLimit) const {
    return Finish(Start(program, input, arguments, fileSizeLimit));
}

int GameDirectory::Start(const std::string& program, const std::string& input,
                         const std::vector<std::string>& arguments, std::uint64_t fileSizeLimit) const {
    fs::path executable = path_ / (program + ExeSuffix());
    if (!fs::exists(executable)) fs::copy_file(fs::path(BinDir()) / (program + ExeSuffix()), executable);

    // Input and output pass through files beside the game directory, so no pipe can fill up.
    fs::path inputFile = path_.string() + ".stdin";
    fs::path outputFile = path_.string() + ".stdout";
    WriteFile(inputFile, input);

    std::vector<std::string> command;
    if (unprivileged_) {
        HandOver(root_);
        command = UnprivilegedCommand();
    }
    if (!Runner().empty()) command.push_back(Runner());
    command.push_back(executable.string());
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Run from somewhere else: the programs must find their files beside themselves.
    posix_spawn_file_actions_addchdir_np(&actions, fs::temp_directory_path().c_str());
    // The child inherits the file-size limit in force when it starts; this process's own limit
    // comes back right after.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (fileSizeLimit != 0) {
        rlimit limited = saved;
        limited.rlim_cur = fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    std::vector<std::string> variables(environment_);
    for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    if (fileSizeLimit != 0) setrlimit(RLIMIT_FSIZE, &saved);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + executable.string());
    return pid;
}

RunResult GameDirectory::Finish(int pid) const {
    fs::path inputFile = path_.string() + ".stdin";
    fs::path outputFile = path_.string() + ".stdout";
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult result;
    result.out = ReadFile(outputFile);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fs::remove(inputFile);
    fs::remove(outputFile);
    return result;
}

bool TestingWindows() { return ExeSuffix() == ".exe"; }

std::string RepackListPath(const std::string& type) {
    return (TestingWindows() ? "Global/" : "GLOBAL/") + type + "/Files.txt";
}

std::string Report(const std::string& program, const std::string& kind, const std::string& message) {
    return ErrorReport(kind, program + ExeSuffix(), message);
}

Bytes ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string ToString(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes MakeArchive(const std::vector<std::pair<std::string, Bytes>>& entries) {
    // Little-endian words, written out here as well: the expected archive takes nothing from
    // the code under test.
    auto append = [](Bytes& bytes, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    Bytes archive;
    append(archive, static_cast<std::uint32_t>(entries.size()), 2);
    for (const auto& [name, data] : entries) archive.insert(archive.end(), data.begin(), data.end());
    for (const auto& [name, data] : entries) {
        for (std::size_t i = 0; i < 14; ++i) archive.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
        append(archive, static_cast<std::uint32_t>(data.size()), 4);
    }
    return archive;
}
