/*
 * Lets tests that run as root act as user and group 65534, through a setpriv prefix for commands
 * or a forked child that drops its identity. Each way checks the effective user first, so any
 * other user gets an empty prefix and unchanged ownership. The probe runs that same prefix once
 * and keeps the answer for the process.
 */
#include "unprivileged.h"

#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kId = 65534;

bool RunningAsRoot() { return geteuid() == 0; }

// Exit code 3 gives 3; death by signal 9 gives 128 + 9 = 137.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

std::vector<std::string> UnprivilegedCommand() {
    if (!RunningAsRoot()) return {};
    std::string id = std::to_string(kId);
    return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
}

std::string WhyPermissionsCannotBeTested() {
    if (!RunningAsRoot()) return "";
    // Asked once: "true" run as the user.
    static const std::string why = [] {
        std::vector<std::string> command = UnprivilegedCommand();
        command.push_back("true");
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || ExitStatus(status) != 0) {
            return std::string("running as root, and setpriv cannot run a program as user ") + std::to_string(kId);
        }
        return std::string();
    }();
    return why;
}

void HandOver(const fs::path& path) {
    if (!RunningAsRoot()) return;
    auto give = [](const fs::path& item) {
        if (lchown(item.c_str(), kId, kId) != 0) throw std::runtime_error("cannot hand over " + item.string());
    };
    give(path);
    // Links below path are not followed: the link itself changes owner.
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(path)) give(item.path());
}

int RunUnprivileged(const std::function<int()>& check) {
    pid_t pid = fork();
    if (pid == 0) {
        // The user id goes last: without root the groups could no longer be changed.
        if (RunningAsRoot() && (setgroups(0, nullptr) != 0 || setresgid(kId, kId, kId) != 0 ||
                                setresuid(kId, kId, kId) != 0)) {
            _exit(125);
        }
        // _exit keeps the child from running the parent's exit handlers or flushing its copied
        // buffers.
        _exit(check());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return ExitStatus(status);
}
