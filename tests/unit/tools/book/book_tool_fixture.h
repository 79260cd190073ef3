#pragma once

// The book tool run as users run it: a real process on real folders in a fresh scratch folder.

#include "test_support/process_runner.h"
#include "test_support/temp_dir.h"
#include "tools/book/book_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vellumark::testing {

inline const std::string Tool = VELLUMARK_BOOK_TOOL_EXE;
inline const std::string Probe = VELLUMARK_PROBE_EXE;

inline ProcessResult RunTool(const std::vector<std::string>& args, const std::string& inputFile = "") {
    std::vector<std::string> argv{Tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, "", inputFile);
}

inline std::string Describe(const ProcessResult& result) {
    return "exit " + std::to_string(result.exitCode) + "\nstdout:\n" + result.out + "\nstderr:\n" +
           result.err;
}

// Books are built on the probe program, which carries the viewer's mark and extracts itself as the
// viewer would.
class BookToolTest : public ::testing::Test {
protected:
    std::string Source() const { return scratch_ / "src"; }
    std::string Book() const { return scratch_ / "book"; }
    std::string Out() const { return scratch_ / "out"; }

    ProcessResult Build(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"build", Source(), "-o", Book(), "--viewer", Probe};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool(args);
    }

    void BuildOk(std::vector<std::string> extra = {}) {
        const auto result = Build(std::move(extra));
        ASSERT_EQ(result.exitCode, 0) << Describe(result);
    }

    std::map<std::string, std::string> ExtractOk(const std::string& book) {
        const auto result = RunTool({"extract", book, "-C", Out(), "--verify"});
        EXPECT_EQ(result.exitCode, 0) << Describe(result);
        return ReadFileTree(Out());
    }

    TempDir scratch_;
};

} // namespace vellumark::testing
