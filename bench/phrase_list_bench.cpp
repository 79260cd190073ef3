// The list of every page holding a phrase, as the viewer's list runs it over a book's extracted
// files: one listing of FOLDER's files in name order, on one thread. Prints the pages found, the
// time to the first row and the whole listing's time, for bench/phrase_list.sh to set beside grep.
//
//   phrase_list_bench FOLDER PHRASE

#include "search/phrase_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class FirstRowClock : public vellumark::search::PhraseListSink {
public:
    explicit FirstRowClock(Clock::time_point start) : start_(start) {}
    void RowFound(const vellumark::search::PhraseListRow&) override {
        if (!firstRow_) {
            firstRow_ = Clock::now() - start_;
        }
    }
    std::optional<Clock::duration> FirstRow() const { return firstRow_; }

private:
    Clock::time_point start_;
    std::optional<Clock::duration> firstRow_;
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER PHRASE\n", argv[0]);
        return 2;
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    const Clock::time_point start = Clock::now();
    FirstRowClock sink(start);
    const auto result = vellumark::search::ListPagesHolding(files, argv[2], sink);
    const double total = Milliseconds(Clock::now() - start);
    std::printf("pages %zu\n", result.pages);
    std::printf("first-row-ms %.1f\n", sink.FirstRow() ? Milliseconds(*sink.FirstRow()) : -1.0);
    std::printf("total-ms %.1f\n", total);
    return 0;
}
