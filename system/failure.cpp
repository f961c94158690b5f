/*
 * Builds the failures a run can end with and turns them into its printed report. The factory
 * functions pair a fixed kind with a message naming the path, and some add the system's text for
 * an error number. RunReported is the boundary: it runs the body, sorts what was thrown into a
 * kind and a message, and prints them through ErrorReport.
 */
#include "failure.h"

#include <cstring>
#include <new>

namespace {

// The report names a code address; it means nothing to a user, so every report gives the same.
constexpr const char* kReportAddress = "00401000";

std::string SystemText(int errorNumber) { return std::strerror(errorNumber); }

}  // namespace

Failure::Failure(std::string kind, const std::string& message)
    : std::runtime_error(message), kind_(std::move(kind)) {}

Failure OpenError(const std::string& path) { return {"EFOpenError", "Cannot open file " + path}; }

Failure CreateError(const std::string& path) {
    return {"EFCreateError", "Cannot create file " + path};
}

Failure ListError(const std::string& path, int errorNumber) {
    return {"EInOutError", "Cannot append to file " + path + ": " + SystemText(errorNumber)};
}

Failure WriteError(const std::string& path, int errorNumber) {
    return {"EWriteError", "Cannot write file " + path + ": " + SystemText(errorNumber)};
}

Failure ReadError(const std::string& path, int errorNumber) {
    return {"EReadError", "Cannot read file " + path + ": " + SystemText(errorNumber)};
}

Failure ExamineError(const std::string& path, const std::string& reason) {
    return {"EInOutError", "Cannot examine " + path + ": " + reason};
}

Failure InputError(const std::string& message) { return {"EInputError", message}; }

std::string ErrorReport(const std::string& kind, const std::string& module,
                        const std::string& message) {
    std::string text = "Exception " + kind + " in module " + module + " at " + kReportAddress + ".\n";
    text += message;
    // "Out of memory" gains a full stop here; a message that already ends in one is left alone.
    if (!message.empty() && message.back() != '.') text += '.';
    text += "\r\n";
    return text;
}

int RunReported(std::ostream& out, const std::string& module, const std::function<int()>& body) {
    // These outlive the handlers, because the exception object is gone by the time the report is
    // written below.
    std::string kind;
    std::string message;
    try {
        return body();
    } catch (const Failure& failure) {
        kind = failure.kind();
        message = failure.what();
    } catch (const std::bad_alloc&) {
        kind = "EOutOfMemory";
        message = "Out of memory";
    } catch (const std::exception& error) {
        kind = "EUnexpectedError";
        message = error.what();
    } catch (...) {
        kind = "EUnexpectedError";
        message = "Unknown error";
    }
    out.flush();
    out << ErrorReport(kind, module, message);
    out.flush();
    return 1;
}
