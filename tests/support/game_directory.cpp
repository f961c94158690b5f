/*
 * Gives tests a temporary directory in which the built programs run as child processes, with
 * helpers to fill it, read it back and state the expected results. A run has two halves: Start
 * copies the program beside the game files, stores its input in a file and launches it, and Finish
 * waits, collects the output and deletes the two transfer files. Those files are named after path_
 * alone, so two programs started in one directory share them. Settings for preloaded libraries and
 * the unprivileged user are kept in the object and take effect at the next Start. Each platform
 * has its own process helpers under the same names.
 */
#include "game_directory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>

#include "failure.h"
#ifndef _WIN32
#include "unprivileged.h"
#endif

namespace fs = std::filesystem;

namespace {

// The fallback stands in only for an unset variable; one that is set but empty gives an empty
// string.
std::string Environment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

std::string BinDir() { return Environment("ZERIN_TEST_BIN_DIR", ZERIN_BIN_DIR); }
#ifdef _WIN32
// Tests built for Windows run this build's programs, which are Windows programs.
std::string ExeSuffix() { return Environment("ZERIN_TEST_EXE_SUFFIX", ".exe"); }
#else
// Setting this to ".exe" makes a POSIX build test Windows programs, and TestingWindows then
// answers true.
std::string ExeSuffix() { return Environment("ZERIN_TEST_EXE_SUFFIX", ""); }
#endif
// Empty means that programs are started directly. Otherwise the whole value becomes one word in
// front of the executable, so it cannot carry arguments of its own.
std::string Runner() { return Environment("ZERIN_TEST_RUNNER", ""); }

// Binary mode keeps line ends as the test wrote them on every platform.
void WriteFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // A failed open is caught here too, as it leaves the stream in a failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef _WIN32

std::wstring Wide(const std::string& text) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The first call only measures. As the length is passed explicitly, the size counts no
    // terminating null.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// A word of a command line as the C runtime splits it again: quoted when it holds a blank or
// a quote, its quotes and the backslashes before them escaped.
std::string CommandWord(const std::string& word) {
    // An empty word must be quoted as well, or it would vanish from the command line.
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            // Backslashes are held back until the next character shows whether they need doubling.
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3, which is read back as a backslash
        // and a literal quote. Before any other character the count stays as it was.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes at the end now stand before the closing quote; undoubled, an odd number of them
    // would escape it and the word would run on into the next.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

fs::path MakeTemporaryDirectory() {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = "zerin-game-";
        for (int k = 0; k < 6; ++k) name += letters[random() % letters.size()];
        fs::path directory = fs::temp_directory_path() / name;
        // create_directory returns false when the name is already taken, so the loop tries
        // another; other failures throw.
        if (fs::create_directory(directory)) return directory;
    }
    throw std::runtime_error("cannot make a temporary directory in " + fs::temp_directory_path().string());
}

// The processes started and not yet waited for, by id.
std::map<int, HANDLE>& Processes() {
    static std::map<int, HANDLE> processes;
    return processes;
}

// Starts command (the program, then its arguments) with standard input and output from and to
// the files, in the directory; standard error is this process's.
int StartProcess(const std::vector<std::string>& command, const fs::path& input, const fs::path& output,
                 const fs::path& directory) {
    std::string line;
    for (const std::string& word : command) line += (line.empty() ? "" : " ") + CommandWord(word);
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring wideLine = Wide(line);
    // TRUE makes the two file handles inheritable; without it the child could not use them as its
    // standard input and output.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in = CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE out = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // The process is created only when both files opened, as the conditions are tested from left
    // to right.
    const bool started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
                         CreateProcessW(nullptr, wideLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    // Fetched before the CloseHandle calls below, which may change the last error.
    const DWORD error = GetLastError();
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (!started) throw std::runtime_error("cannot start " + line + " (error " + std::to_string(error) + ")");
    CloseHandle(process.hThread);
    // The open handle also keeps the system from giving the id to another process before
    // WaitProcess has used it.
    Processes()[static_cast<int>(process.dwProcessId)] = process.hProcess;
    return static_cast<int>(process.dwProcessId);
}

// Waits for a process StartProcess started; returns its exit status.
int WaitProcess(int pid) {
    // An id that was never started, or was already waited for, makes at() throw.
    const HANDLE process = Processes().at(pid);
    Processes().erase(pid);
    DWORD status = 0;
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    return static_cast<int>(status);
}

// The null device: reading gives an immediate end of file and what is written is dropped.
const char* const kNoFile = "NUL";

#else

fs::path MakeTemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "zerin-game-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the directory in the same step, so pattern
    // then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Starts command (the program, then its arguments) with standard input and output from and to
// the files, in the directory, with the variables added to the environment; standard error is
// this process's. A non-zero fileSizeLimit caps the size of the files it may write.
int StartProcess(std::vector<std::string> command, const fs::path& input, const fs::path& output,
                 const fs::path& directory, const std::vector<std::string>& environment = {},
                 std::uint64_t fileSizeLimit = 0) {
    // The pointers lead into command, which is taken by value so that its words can be changed and
    // outlive the spawn.
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so the input and output paths are opened
    // before the child changes directory.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // The child inherits the file-size limit in force when it starts; this process's own limit
    // comes back right after.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (fileSizeLimit != 0) {
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard one stays, so this process can raise its own
        // limit again without privileges.
        limited.rlim_cur = fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The added variables go in front of the inherited ones, so a look-up that stops at the first
    // match finds the added value when a name occurs twice.
    std::vector<std::string> variables(environment);
    for (char** variable = environ; *variable != nullptr; ++variable) variables.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // Restored before the result is looked at, so a failed start does not leave this process
    // limited.
    if (fileSizeLimit != 0) setrlimit(RLIMIT_FSIZE, &saved);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::string line;
        for (const std::string& word : command) line += (line.empty() ? "" : " ") + word;
        throw std::runtime_error("cannot start " + line);
    }
    return pid;
}

// Waits for a process StartProcess started; returns its exit status, or 128 + the signal that
// ended it.
int WaitProcess(int pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by signal 9 gives 137, the same number as one that exits with status 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const char* const kNoFile = "/dev/null";

#endif

}  // namespace

GameDirectory::GameDirectory() {
    root_ = MakeTemporaryDirectory();
    path_ = root_;
}

// The root is complete before this body runs, so the destructor still removes it if creating the
// inner directory throws. Here the transfer files of Start lie inside root_; with the default
// constructor they lie next to it.
GameDirectory::GameDirectory(const std::string& name) : GameDirectory() {
    path_ = root_ / name;
    fs::create_directory(path_);
}

GameDirectory::~GameDirectory() {
    // The error-code overloads keep file-system failures from throwing out of the destructor.
    std::error_code error;
    // Tests may leave read-only directories behind; make them writable so they can go.
    for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // This comes before the iterator advances, and only advancing enters a directory, so a
        // locked directory is opened up just in time.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root_, error);
}

// Gives a path as the program under test prints it. With a runner, /tmp/x/A.TXT becomes
// Z:\tmp\x\A.TXT; without one the native path is kept.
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
    // Tests can write "A/B.TXT" without making the folder first.
    fs::create_directories((path_ / relative).parent_path());
    WriteFile(path_ / relative, text);
}

Bytes GameDirectory::Read(const std::string& relative) const { return ToBytes(ReadText(relative)); }

std::string GameDirectory::ReadText(const std::string& relative) const { return ReadFile(path_ / relative); }

bool GameDirectory::Exists(const std::string& relative) const { return fs::exists(path_ / relative); }

// Lists regular files by relative path with forward slashes on every platform, sorted because
// directory iteration has no fixed order.
std::vector<std::string> GameDirectory::Files() const {
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(path_)) {
        if (!item.is_regular_file()) continue;
        std::string relative = fs::relative(item.path(), path_).generic_string();
        // Leaves out the program copies that Start puts at the top level. The test goes by prefix,
        // so "unpackbsa.exe" is skipped, while the same name in a subfolder is listed.
        if (relative.find('/') == std::string::npos &&
            (relative.starts_with("unpackbsa") || relative.starts_with("repackbsa"))) {
            continue;
        }
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

#ifdef _WIN32
// Libraries preloaded into the programs are a POSIX build's.
void GameDirectory::Preload(const std::string& library) {
    throw std::runtime_error("preloading " + library + " needs a POSIX build of the tests");
}

void GameDirectory::WithoutHardLinks() { Preload("no_hard_links"); }

void GameDirectory::WithThreadLimit(unsigned, unsigned) { Preload("thread_limit"); }
#else
void GameDirectory::Preload(const std::string& library) {
    AddEnvironment("LD_PRELOAD=" + library);
    // A sanitizer build wants its runtime first among the libraries; a preloaded one only
    // replaces a few system calls.
    const char* options = std::getenv("ASAN_OPTIONS");
    // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0".
    AddEnvironment(std::string("ASAN_OPTIONS=") + (options != nullptr ? std::string(options) + ":" : "") +
                   "verify_asan_link_order=0");
}

void GameDirectory::WithoutHardLinks() { Preload(ZERIN_NO_HARD_LINKS); }

void GameDirectory::WithThreadLimit(unsigned cores, unsigned threads) {
    Preload(ZERIN_THREAD_LIMIT);
    AddEnvironment("ZERIN_TEST_CORES=" + std::to_string(cores));
    AddEnvironment("ZERIN_TEST_THREADS=" + std::to_string(threads));
}
#endif

// Returns an empty string when later starts will run unprivileged, or else the reason why
// permissions cannot be tested, in which case programs keep running as the current user.
std::string GameDirectory::AsUnprivilegedUser() {
    if (TestingWindows()) return "POSIX permission bits";
#ifdef _WIN32
    return "POSIX permission bits";
#else
    std::string why = WhyPermissionsCannotBeTested();
    unprivileged_ = why.empty();
    return why;
#endif
}

RunResult GameDirectory::Run(const std::string& program, const std::string& input,
                             const std::vector<std::string>& arguments, std::uint64_t fileSizeLimit) const {
    return Finish(Start(program, input, arguments, fileSizeLimit));
}

// Returns without waiting; the id must go to Finish, which collects the result and clears the
// transfer files.
int GameDirectory::Start(const std::string& program, const std::string& input,
                         const std::vector<std::string>& arguments, std::uint64_t fileSizeLimit) const {
    fs::path executable = path_ / (program + ExeSuffix());
    // Copied only if absent, so later runs use the same copy, and an executable the test placed
    // there itself is kept.
    if (!fs::exists(executable)) fs::copy_file(fs::path(BinDir()) / (program + ExeSuffix()), executable);

    // Input and output pass through files beside the game directory, so no pipe can fill up.
    fs::path inputFile = path_.string() + ".stdin";
    fs::path outputFile = path_.string() + ".stdout";
    WriteFile(inputFile, input);

    std::vector<std::string> command;
#ifndef _WIN32
    if (unprivileged_) {
        // Done at every start and after the copy above, so files added since the last run are in
        // place when the tree is handed over.
        HandOver(root_);
        command = UnprivilegedCommand();
    }
#endif
    // The order matters: the words that change the user come first, then the runner, then the
    // program and its arguments.
    if (!Runner().empty()) command.push_back(Runner());
    command.push_back(executable.string());
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Run from somewhere else: the programs must find their files beside themselves.
#ifdef _WIN32
    if (!environment_.empty() || fileSizeLimit != 0) {
        throw std::runtime_error("a changed environment or a file-size limit needs a POSIX build of the tests");
    }
    return StartProcess(command, inputFile, outputFile, fs::temp_directory_path());
#else
    return StartProcess(command, inputFile, outputFile, fs::temp_directory_path(), environment_, fileSizeLimit);
#endif
}

RunResult GameDirectory::Finish(int pid) const {
    fs::path inputFile = path_.string() + ".stdin";
    fs::path outputFile = path_.string() + ".stdout";
    RunResult result;
    // The wait must come before the read, as the output is complete only once the program has
    // ended.
    result.status = WaitProcess(pid);
    result.out = ReadFile(outputFile);
    fs::remove(inputFile);
    fs::remove(outputFile);
    return result;
}

// Runs a tool for its exit status alone: it gets empty input and its standard output is discarded,
// while standard error stays visible.
int RunTool(const std::string& executable, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{executable};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return WaitProcess(StartProcess(command, kNoFile, kNoFile, fs::temp_directory_path()));
}

// Decided by the suffix of the programs, not by the platform the tests were built for.
bool TestingWindows() { return ExeSuffix() == ".exe"; }

std::string RepackListPath(const std::string& type) {
    return (TestingWindows() ? "Global/" : "GLOBAL/") + type + "/Files.txt";
}

// Uses the name with its suffix, the same name under which Start runs the copy.
std::string Report(const std::string& program, const std::string& kind, const std::string& message) {
    return ErrorReport(kind, program + ExeSuffix(), message);
}

Bytes ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string ToString(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// Layout: a 2-byte count, the data of the entries back to back, then an 18-byte record for each in
// the same order. One entry with 3 bytes of data gives 2 + 3 + 18 = 23 bytes.
Bytes MakeArchive(const std::vector<std::pair<std::string, Bytes>>& entries) {
    // Little-endian words, written out here as well: the expected archive takes nothing from
    // the code under test.
    auto append = [](Bytes& bytes, std::uint32_t value, int size) {
        // Lowest byte first: 0x0102 in two bytes is 02 01. Bits above the given size are dropped.
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    Bytes archive;
    append(archive, static_cast<std::uint32_t>(entries.size()), 2);
    for (const auto& [name, data] : entries) archive.insert(archive.end(), data.begin(), data.end());
    for (const auto& [name, data] : entries) {
        // Short names are padded with zeros to 14 bytes and longer ones are cut; a name of exactly
        // 14 has no zero after it.
        for (std::size_t i = 0; i < 14; ++i) archive.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
        append(archive, static_cast<std::uint32_t>(data.size()), 4);
    }
    return archive;
}
