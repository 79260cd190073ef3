#pragma once

#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace vellumark::archive {

// Byte-pattern search over a file in 255-byte windows: exact first, then without regard to
// ASCII case for the rest of the call. Result: 0-based offset of the n-th counted occurrence,
// or -1 (none, empty pattern, pattern of 255 bytes or more, file not readable or not a regular
// file). Reads in large blocks; the results are exactly those of the window walk.
std::int64_t FindPatternInFile(const std::string& path, std::string_view pattern, std::int32_t n);

// FindPatternInFile(path, pattern, 1), which stops reading a large file between two blocks once
// `stop` is asked for; the result is then -1, so a caller that stops checks `stop` itself.
std::int64_t FindFirstPatternInFile(const std::string& path, std::string_view pattern,
                                    const std::stop_token& stop);

// Tells whether bytes that arrive in pieces hold a pattern where FindFirstPatternInFile would find it
// in a file of the same bytes: anywhere, letters of either ASCII case alike (an empty pattern, or
// one of 255 bytes or more, is never found). Keeps only the last bytes of each piece, so a page of
// any size is searched as it is decoded.
class FoldedPatternScanner {
public:
    explicit FoldedPatternScanner(std::string_view pattern);

    void Feed(std::span<const std::uint8_t> piece);
    bool Found() const { return found_; }

private:
    std::string lowerPattern_;
    bool letters_ = false;
    bool searchable_ = false;
    bool found_ = false;
    // The last bytes fed, one fewer than the pattern's length: an occurrence may begin in them.
    std::string tail_;
};

} // namespace vellumark::archive
