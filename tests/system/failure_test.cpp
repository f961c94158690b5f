/*
 * Checks the text of an error report, and the wrapper that turns what a program body throws into
 * that report and status 1. Output goes to a string stream, so text written before the failure is
 * compared too. A body that returns 0 adds no text.
 */
#include "failure.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

TEST(Failure, ReportAddsAPeriodOnlyWhenMissing) {
    EXPECT_EQ(ErrorReport("EFOpenError", "repackbsa", "Cannot open file /g/GLOBAL/VOC/A.VOC"),
              "Exception EFOpenError in module repackbsa at 00401000.\nCannot open file /g/GLOBAL/VOC/A.VOC.\r\n");
    EXPECT_EQ(ErrorReport("EX", "m", "Ends."), "Exception EX in module m at 00401000.\nEnds.\r\n");
    // An empty message gets no period, only the line end.
    EXPECT_EQ(ErrorReport("EX", "m", ""), "Exception EX in module m at 00401000.\n\r\n");
}

TEST(Failure, EveryExceptionEndsInTheReport) {
    struct Case {
        std::function<int()> body;
        std::string report;
    };
    // The bodies name int as their result: a lambda that only throws would return void, which
    // std::function<int()> does not accept.
    const Case cases[] = {
        {[]() -> int { throw OpenError("/x"); }, "Exception EFOpenError in module p at 00401000.\nCannot open file /x.\r\n"},
        {[]() -> int { throw std::bad_alloc(); }, "Exception EOutOfMemory in module p at 00401000.\nOut of memory.\r\n"},
        {[]() -> int { throw std::runtime_error("odd"); }, "Exception EUnexpectedError in module p at 00401000.\nodd.\r\n"},
        {[]() -> int { throw 42; }, "Exception EUnexpectedError in module p at 00401000.\nUnknown error.\r\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        out << "before\r\n";
        EXPECT_EQ(RunReported(out, "p", c.body), 1);
        EXPECT_EQ(out.str(), "before\r\n" + c.report);
    }
    std::ostringstream out;
    EXPECT_EQ(RunReported(out, "p", [] { return 0; }), 0);
    EXPECT_EQ(out.str(), "");
}
