#pragma once
// Failures that end a console run. Each carries the kind and message of the error report the
// run prints; one place (RunReported) turns any of them into that report and exit status 1.

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

class Failure : public std::runtime_error {
public:
    Failure(std::string kind, const std::string& message);
    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};

// A file that cannot be opened for reading: "Cannot open file <path>".
Failure OpenError(const std::string& path);
// A file that cannot be created or replaced: "Cannot create file <path>".
Failure CreateError(const std::string& path);
// A list that cannot be opened for appending, written or closed.
Failure ListError(const std::string& path, int errorNumber);
// A data write that failed or came up short (disk full, file-size limit).
Failure WriteError(const std::string& path, int errorNumber);
// A read that failed outright (not a short read at the end of a file).
Failure ReadError(const std::string& path, int errorNumber);
// A path whose existence cannot be told (no permission to search its folder, an I/O error):
// "Cannot examine <path>: <reason>".
Failure ExamineError(const std::string& path, const std::string& reason);
// Input the tools refuse because writing it would lose or corrupt data.
Failure InputError(const std::string& message);

// The two-line error report: "Exception <kind> in module <module> at <address>." LF, then the
// message, with a final "." unless it is empty or already ends in one, and CR LF.
std::string ErrorReport(const std::string& kind, const std::string& module,
                        const std::string& message);

// Runs body; any exception it throws ends up as the error report on out and status 1.
// Returns body's status otherwise.
int RunReported(std::ostream& out, const std::string& module, const std::function<int()>& body);
