#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vellumark::book {

// A one-line progress bar redrawn in place on a terminal. It draws only when `stream` is a terminal
// and the work is large enough to be worth watching; otherwise every call does nothing.
class ProgressBar {
public:
    static constexpr std::uint64_t MinimumWork = 4u << 20;

    ProgressBar(std::FILE* stream, std::string label, std::uint64_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(std::uint64_t done);
    void Update(std::uint64_t done, std::uint64_t total);
    // Clears the line so that messages after it start on a clean line.
    void Finish();

private:
    void Draw();

    std::FILE* stream_;
    std::string label_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    int lastPermille_ = -1;
    bool active_;
};

} // namespace vellumark::book
