// Every seed and every input a fuzzer ever found goes once more through its target's entry
// function, without the fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_entries.h"

namespace fs = std::filesystem;

// Test names and messages show a target by its name.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

namespace {

std::vector<fs::path> InputsOf(std::string_view target) {
    std::vector<fs::path> inputs;
    for (const char* corpus : {"corpus", "regressions"}) {
        fs::path directory = fs::path(FUZZ_DIR) / corpus / target;
        if (!fs::is_directory(directory)) continue;
        for (const auto& item : fs::directory_iterator(directory)) {
            if (item.is_regular_file()) inputs.push_back(item.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class FuzzRegression : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegression, EveryInputRunsCleanly) {
    std::vector<fs::path> inputs = InputsOf(GetParam().name);
    ASSERT_FALSE(inputs.empty()) << "no seeds for " << GetParam().name;
    for (const fs::path& path : inputs) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        GetParam().entry(bytes);
    }
}

std::string TargetName(const testing::TestParamInfo<FuzzTarget>& target) { return std::string(target.param.name); }

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, testing::ValuesIn(kFuzzTargets), TargetName);

}  // namespace
