#pragma once
// Permission bits stop every user but root, and the tests may run as root (CI does). So a
// permission test runs what it checks as a user without privileges: as root, as the user and
// group 65534 ("nobody"), with no supplementary groups, after handing that user the files it
// must reach; as any other user, as that user. Where this cannot be done, the test says why
// and skips.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Why permission tests cannot run here, or "" when they can: as root they need to become the
// unprivileged user, which a container without that right refuses.
std::string WhyPermissionsCannotBeTested();

// As root, makes the unprivileged user the owner of path and of everything under it, modes
// unchanged; as anyone else, does nothing (the files are the user's already).
void HandOver(const std::filesystem::path& path);

// The words that run a command as the unprivileged user, put before it: empty unless root.
std::vector<std::string> UnprivilegedCommand();

// Runs check in a child process, as the unprivileged user, and returns its exit status:
// check's result, or 128 + the signal that ended it.
int RunUnprivileged(const std::function<int()>& check);
