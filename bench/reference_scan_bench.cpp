// The scan that lets a book find its files in any letter case, over an extracted book: the whole
// book (as the worker does it after the first page shows), and the first page alone with what it
// loads (the part the reader waits for). Not a test; bench/reference_scan.sh runs it.
//
//   reference_scan_bench FOLDER FIRST_PAGE [RUNS]
//
// FOLDER plays the part of the extraction folder; its files, in name order, make the extracted-
// file list. The links a run makes are removed before the next. Prints the medians in ms.

#include "references/reference_settler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vellumark;

double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER FIRST_PAGE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    std::string root = std::filesystem::canonical(argv[1]).string() + "/";
    std::vector<std::string> files;
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_symlink()) {
            continue;
        }
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
            bytes += entry.file_size();
        }
    }
    std::sort(files.begin(), files.end());

    std::size_t links = 0;
    const double whole = MedianMs(runs, [&] {
        references::ReferenceSettler settler(root, files);
        settler.SettleAll();
        links = settler.Links().size();
        settler.RemoveLinks();
    });
    const double first = MedianMs(runs, [&] {
        references::ReferenceSettler settler(root, files);
        settler.SettleAddress(root + argv[2]);
        settler.RemoveLinks();
    });
    std::printf("files %zu, %.1f MB, links made %zu; whole book %.1f ms; first page %.1f ms\n", files.size(),
                static_cast<double>(bytes) / 1e6, links, whole, first);
    return 0;
}
