#include "files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "failure.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder holding a file, a folder, a link to nothing and a link to itself.
class ExistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zerin-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::ofstream(root_ / "FILE") << "f";
        fs::create_directory(root_ / "DIR");
        fs::create_symlink("MISSING", root_ / "DANGLING");
        fs::create_symlink("LOOP", root_ / "LOOP");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

enum Answer { kNo, kYes, kCannotExamine };

// The answer of one test, or the reason in the failure it throws (which must be an examine error
// naming the path).
Answer Ask(const std::function<bool(const std::string&)>& test, const std::string& path, std::string& reason) {
    try {
        return test(path) ? kYes : kNo;
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), "EInOutError");
        std::string prefix = "Cannot examine " + path + ": ";
        std::string message = failure.what();
        EXPECT_TRUE(message.starts_with(prefix)) << message;
        reason = message.substr(std::min(prefix.size(), message.size()));
        return kCannotExamine;
    }
}

}  // namespace

// Only a missing name, or a file where the path needs a folder, is absent; a path the system
// cannot look at is reported, never taken for absent.
TEST_F(ExistenceTest, OnlyMissingPathsAreAbsent) {
    struct Case {
        std::string path;
        Answer exists, regular, directory;
        std::string reason;  // when a test cannot examine the path
    };
    const std::string tooLong(300, 'N');
    const Case cases[] = {
        {"MISSING", kNo, kNo, kNo, ""},
        {"MISSING/X", kNo, kNo, kNo, ""},
        {"FILE/X", kNo, kNo, kNo, ""},  // not a directory
        {"FILE", kYes, kYes, kNo, ""},
        {"DIR", kYes, kNo, kYes, ""},
        {"DANGLING", kYes, kNo, kNo, ""},  // the link stands there, leading nowhere
        {"LOOP", kYes, kCannotExamine, kCannotExamine, "Too many levels of symbolic links"},
        {"LOOP/X", kCannotExamine, kCannotExamine, kCannotExamine, "Too many levels of symbolic links"},
        {tooLong, kCannotExamine, kCannotExamine, kCannotExamine, "File name too long"},
    };
    for (const Case& c : cases) {
        const std::string path = (root_ / c.path).string();
        const struct {
            const char* name;
            Answer expected;
            std::function<bool(const std::string&)> test;
        } tests[] = {{"PathExists", c.exists, PathExists},
                     {"IsRegularFile", c.regular, IsRegularFile},
                     {"IsDirectory", c.directory, IsDirectory}};
        for (const auto& t : tests) {
            std::string reason;
            EXPECT_EQ(Ask(t.test, path, reason), t.expected) << t.name << " " << c.path;
            if (t.expected == kCannotExamine) {
                EXPECT_EQ(reason, c.reason) << t.name << " " << c.path;
            }
        }
    }
}
