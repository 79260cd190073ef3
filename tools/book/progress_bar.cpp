#include "progress_bar.h"

#include <algorithm>
#include <unistd.h>

namespace vellumark::book {

ProgressBar::ProgressBar(std::FILE* stream, std::string label, std::uint64_t total)
    : stream_(stream), label_(std::move(label)), total_(total),
      active_(total >= MinimumWork && ::isatty(::fileno(stream)) == 1) {}

ProgressBar::~ProgressBar() {
    Finish();
}

void ProgressBar::Update(std::uint64_t done) {
    Update(done, total_);
}

void ProgressBar::Update(std::uint64_t done, std::uint64_t total) {
    if (!active_) {
        return;
    }
    done_ = done;
    total_ = total;
    Draw();
}

void ProgressBar::Draw() {
    const std::uint64_t total = std::max<std::uint64_t>(total_, 1);
    const int permille = static_cast<int>(std::min<std::uint64_t>(done_, total) * 1000 / total);
    // Redraw only when the figure changes: a terminal is slow next to the work measured.
    if (permille == lastPermille_) {
        return;
    }
    lastPermille_ = permille;
    constexpr int width = 30;
    const int filled = permille * width / 1000;
    std::fprintf(stream_, "\r%s [%s%s] %3d%%  %.1f / %.1f MB", label_.c_str(),
                 std::string(filled, '#').c_str(), std::string(width - filled, ' ').c_str(), permille / 10,
                 static_cast<double>(done_) / 1e6, static_cast<double>(total_) / 1e6);
    std::fflush(stream_);
}

void ProgressBar::Finish() {
    if (!active_) {
        return;
    }
    active_ = false;
    // Erase the bar: what it showed is over, and the next line belongs to the result.
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
}

} // namespace vellumark::book
