#include "archive/find_pattern.h"
#include "archive/extract.h"
#include "archive/source_reader.h"
#include "support/text_helpers.h"
#include "support/unique_fd.h"

#include <algorithm>
#include <cstring>
#include <stop_token>
#include <string_view>

// The search's results are defined by a walk over the file in 255-byte windows: each window is
// searched byte for byte, and the first window without an exact occurrence switches the rest of
// the call to comparing without regard to ASCII case (the pattern is lower-cased once, and each
// later window is searched first for the lower-cased pattern byte for byte, then with its own
// letters lower-cased). A window counts only its first occurrence; consecutive windows overlap by
// the pattern's length. Reading 255 bytes at a time makes locating a book in a large executable
// slow, so the file is read in large blocks here while every result stays that of the window walk.

namespace vellumark::archive {
namespace {

constexpr std::size_t kWindow = 255;

// First index of pattern in bytes, or npos.
std::size_t FindExact(std::span<const std::uint8_t> bytes, std::string_view pattern) {
    if (bytes.size() < pattern.size()) {
        return std::string_view::npos;
    }
    const void* hit = ::memmem(bytes.data(), bytes.size(), pattern.data(), pattern.size());
    return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data())
               : std::string_view::npos;
}

bool HasAsciiLetters(std::string_view text) {
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            return true;
        }
    }
    return false;
}

constexpr std::uint8_t LowerByte(std::uint8_t c) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(c - 'A') < 26u ? c + ('a' - 'A') : c);
}

// True when bytes (at least lowerPattern's length) begin with lowerPattern, letters of either case
// alike.
bool StartsFolded(const std::uint8_t* bytes, std::string_view lowerPattern) {
    for (std::size_t i = 0; i < lowerPattern.size(); ++i) {
        if (LowerByte(bytes[i]) != static_cast<std::uint8_t>(lowerPattern[i])) {
            return false;
        }
    }
    return true;
}

// How common a lower-case byte is in pages (English text and its markup); a higher value is more
// common. The folded search looks for the pattern's least common byte, so that few places need a
// closer look.
int Commonness(std::uint8_t c) {
    static constexpr std::string_view kLetters = "zqjxkvbpgywfmculdhrsnioate"; // rare to common
    if (c == ' ' || c == '<' || c == '>' || c == '"' || c == '=' || c == '/') {
        return 40;
    }
    if (const auto at = kLetters.find(static_cast<char>(c)); at != std::string_view::npos) {
        return static_cast<int>(at) + 10;
    }
    return c >= '0' && c <= '9' ? 8 : 0;
}

// First index of the lower-case pattern in bytes with their letters lower-cased, or npos. The
// candidates are the places of the pattern's least common byte in either letter case, found by
// memchr (both cases kept one step ahead), so the bytes are neither copied nor lower-cased one by
// one.
std::size_t FindFolded(std::span<const std::uint8_t> bytes, std::string_view lowerPattern,
                       bool patternHasLetters) {
    if (!patternHasLetters) {
        // A pattern without letters matches the lower-cased bytes exactly where it matches the bytes
        // themselves.
        return FindExact(bytes, lowerPattern);
    }
    if (bytes.size() < lowerPattern.size()) {
        return std::string_view::npos;
    }
    std::size_t anchor = 0;
    for (std::size_t i = 1; i < lowerPattern.size(); ++i) {
        if (Commonness(static_cast<std::uint8_t>(lowerPattern[i])) <
            Commonness(static_cast<std::uint8_t>(lowerPattern[anchor]))) {
            anchor = i;
        }
    }
    const auto lowerByte = static_cast<std::uint8_t>(lowerPattern[anchor]);
    const std::uint8_t upperByte = static_cast<unsigned>(lowerByte - 'a') < 26u
                                       ? static_cast<std::uint8_t>(lowerByte - ('a' - 'A'))
                                       : lowerByte;
    const std::uint8_t* const begin = bytes.data();
    // The anchor byte of a whole occurrence lies in [first, last].
    const std::uint8_t* const first = begin + anchor;
    const std::uint8_t* const last = begin + (bytes.size() - lowerPattern.size()) + anchor;
    const auto next = [last](const std::uint8_t* from, std::uint8_t c) -> const std::uint8_t* {
        if (from > last) {
            return nullptr;
        }
        return static_cast<const std::uint8_t*>(
            std::memchr(from, c, static_cast<std::size_t>(last - from) + 1));
    };
    const std::uint8_t* lower = next(first, lowerByte);
    const std::uint8_t* upper = upperByte == lowerByte ? nullptr : next(first, upperByte);
    while (lower != nullptr || upper != nullptr) {
        const bool takeLower = upper == nullptr || (lower != nullptr && lower < upper);
        const std::uint8_t* hit = takeLower ? lower : upper;
        if (StartsFolded(hit - anchor, lowerPattern)) {
            return static_cast<std::size_t>(hit - anchor - begin);
        }
        if (takeLower) {
            lower = next(hit + 1, lowerByte);
        } else {
            upper = next(hit + 1, upperByte);
        }
    }
    return std::string_view::npos;
}

// The window walk itself, over a buffered reader; used for occurrence counts other than 1.
std::int64_t CountedWindowWalk(SourceReader& reader, std::string_view pattern, std::int32_t n) {
    std::string current(pattern);
    bool folded = false;
    std::int32_t count = 0;
    std::uint64_t start = 0;
    for (;;) {
        const auto window = reader.View(start, kWindow);
        if (window.empty()) {
            return -1;
        }
        std::size_t hit = FindExact(window, current);
        if (hit == std::string_view::npos) {
            if (!folded) {
                current = support::AsciiLower(current);
                folded = true;
            }
            hit = FindFolded(window, current, true);
        }
        if (hit != std::string_view::npos && ++count == n) {
            return static_cast<std::int64_t>(start + hit);
        }
        start += window.size() == kWindow ? kWindow - pattern.size() : window.size();
    }
}

// The first occurrence of the lower-case pattern in the file with its letters lower-cased, read in
// blocks that overlap by one byte less than the pattern, or -1 (also when a stop is asked for
// between two blocks).
std::int64_t FirstFoldedOccurrence(SourceReader& reader, std::string_view lowerPattern,
                                   const std::stop_token& stop) {
    const bool letters = HasAsciiLetters(lowerPattern);
    const std::size_t step = reader.Capacity() - (lowerPattern.size() - 1);
    for (std::uint64_t offset = 0;; offset += step) {
        if (stop.stop_requested()) {
            return -1;
        }
        const auto block = reader.View(offset, reader.Capacity());
        const std::size_t hit = FindFolded(block, lowerPattern, letters);
        if (hit != std::string_view::npos) {
            return static_cast<std::int64_t>(offset + hit);
        }
        if (block.size() < reader.Capacity()) {
            return -1;
        }
    }
}

// For n = 1 the walk's answer can be computed from two facts: the first window, searched exactly,
// and the first case-insensitive occurrence q in the whole file. Every occurrence lies whole in
// some window, and no window before the first one holding q whole can hold any occurrence, so the
// walk stops in that window: at its first byte-for-byte match of the lower-case pattern if it has
// one (always at or after q), else at q. The first window never looks for that lower-case match,
// since the switch happens inside it after the exact search.
std::int64_t FirstOccurrence(SourceReader& reader, std::string_view pattern, const std::stop_token& stop) {
    const auto first = reader.View(0, kWindow);
    if (first.empty()) {
        return -1;
    }
    if (const auto hit = FindExact(first, pattern); hit != std::string_view::npos) {
        return static_cast<std::int64_t>(hit);
    }
    const std::string lower = support::AsciiLower(pattern);
    const std::int64_t q = FirstFoldedOccurrence(reader, lower, stop);
    if (q < 0) {
        return -1;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(q) + pattern.size();
    if (end <= kWindow) {
        return q;
    }
    const std::uint64_t step = kWindow - pattern.size();
    const std::uint64_t k = (end - kWindow + step - 1) / step;
    const std::uint64_t windowStart = k * step;
    const auto window = reader.View(windowStart, kWindow);
    if (const auto hit = FindExact(window, lower); hit != std::string_view::npos) {
        return static_cast<std::int64_t>(windowStart + hit);
    }
    return q;
}

} // namespace

FoldedPatternScanner::FoldedPatternScanner(std::string_view pattern)
    : lowerPattern_(support::AsciiLower(pattern)), letters_(HasAsciiLetters(lowerPattern_)),
      searchable_(!pattern.empty() && pattern.size() < kWindow) {}

// The first window's exact search adds nothing here: an exact occurrence is also one without regard
// to case, and the walk finds some occurrence exactly when the file holds one without regard to case.
void FoldedPatternScanner::Feed(std::span<const std::uint8_t> piece) {
    if (found_ || !searchable_ || piece.empty()) {
        return;
    }
    const std::size_t keep = lowerPattern_.size() - 1;
    if (!tail_.empty()) {
        // An occurrence that begins in the kept bytes ends within the piece's first `keep` bytes.
        std::string seam = tail_;
        seam.append(reinterpret_cast<const char*>(piece.data()), std::min(piece.size(), keep));
        const std::span seamBytes(reinterpret_cast<const std::uint8_t*>(seam.data()), seam.size());
        if (FindFolded(seamBytes, lowerPattern_, letters_) != std::string_view::npos) {
            found_ = true;
            return;
        }
    }
    if (FindFolded(piece, lowerPattern_, letters_) != std::string_view::npos) {
        found_ = true;
        return;
    }
    if (piece.size() >= keep) {
        tail_.assign(reinterpret_cast<const char*>(piece.data() + piece.size() - keep), keep);
    } else {
        tail_.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        tail_.erase(0, tail_.size() - std::min(tail_.size(), keep));
    }
}

std::int64_t FindPatternInFile(const std::string& path, std::string_view pattern, std::int32_t n) {
    if (n == 1) {
        return FindFirstPatternInFile(path, pattern, {});
    }
    if (pattern.empty() || pattern.size() >= kWindow || n < 1) {
        return -1;
    }
    support::UniqueFd fd = OpenRegularFile(path);
    if (!fd.Valid()) {
        return -1;
    }
    SourceReader reader(fd.Get());
    return CountedWindowWalk(reader, pattern, n);
}

std::int64_t FindFirstPatternInFile(const std::string& path, std::string_view pattern,
                                    const std::stop_token& stop) {
    if (pattern.empty() || pattern.size() >= kWindow) {
        return -1;
    }
    support::UniqueFd fd = OpenRegularFile(path);
    if (!fd.Valid()) {
        return -1;
    }
    SourceReader reader(fd.Get());
    return FirstOccurrence(reader, pattern, stop);
}

} // namespace vellumark::archive
