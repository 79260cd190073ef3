/*
 * Turns a book file into a hex key and keeps one zoom percentage per key as a small text file in
 * the state folder. BookIdentity hashes the resolved full path together with the file's size and
 * modification time. BookPlaceIdentity hashes the path alone. Either key names the file
 * "zoom-<key>" through ZoomFileName. LoadBookZoom parses that file back and SaveBookZoom writes
 * it; both do nothing when the folder or the key is empty.
 */
#include "app/book_zoom.h"

#include "app/zoom_ladder.h"
#include "support/state_folder.h"

#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace vellumark::app {
namespace {

// FNV-1a, 64 bits: stable across builds and machines, which std::hash is not.
std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes) {
        // Each byte is XORed in before the multiply. Unsigned arithmetic wraps modulo 2^64, so any
        // length is defined, and an empty string returns the starting value.
        hash = (hash ^ byte) * 0x100000001b3ULL;
    }
    return hash;
}

std::string ZoomFileName(const std::string& identity) {
    return "zoom-" + identity;
}

std::string Hex(const std::string& key) {
    std::array<char, 17> hex{};
    // Sixteen hex digits and the terminator fill the 17 chars exactly. %016llx pads with zeros, so
    // every key has the same length.
    std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
    return hex.data();
}

std::string FullPath(const std::string& file) {
    // realpath with a null buffer allocates its result, which the unique_ptr hands to free. A null
    // result (no such file, or a folder on the way missing) becomes an empty string.
    const std::unique_ptr<char, decltype(&std::free)> full(::realpath(file.c_str(), nullptr), &std::free);
    return full ? std::string(full.get()) : std::string();
}

} // namespace

std::string BookIdentity(const std::string& bookFile) {
    const std::string full = FullPath(bookFile);
    struct stat info {};
    if (full.empty() || ::stat(full.c_str(), &info) != 0) {
        return {};
    }
    // NUL separators keep the fields apart. For example, "/b/x.book" of 1200 bytes modified at 42
    // s and 7 ns hashes "/b/x.book\0" "1200\0" "42.7".
    return Hex(full + '\0' + std::to_string(info.st_size) + '\0' + std::to_string(info.st_mtim.tv_sec) + '.' +
               std::to_string(info.st_mtim.tv_nsec));
}

std::string BookPlaceIdentity(const std::string& bookFile) {
    const std::string full = FullPath(bookFile);
    return full.empty() ? std::string() : Hex(full);
}

std::optional<int> LoadBookZoom(const std::string& stateFolder, const std::string& identity) {
    if (stateFolder.empty() || identity.empty()) {
        return std::nullopt;
    }
    // A few digits and a line end; anything longer is no zoom of ours.
    constexpr std::size_t kLongestZoomFile = 15;
    const auto text = support::ReadStateFile(stateFolder, ZoomFileName(identity), kLongestZoomFile);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::string_view digits = *text;
    // Only one trailing newline is dropped, and from_chars must then consume every remaining byte.
    // So "150\n" passes, but "150 \n", "+150" and "150\n\n" are refused.
    if (digits.back() == '\n') {
        digits.remove_suffix(1);
    }
    int percent = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), percent);
    if (error != std::errc() || stop != digits.data() + digits.size() || !ZoomLadder::IsStep(percent)) {
        return std::nullopt;
    }
    return percent;
}

void SaveBookZoom(const std::string& stateFolder, const std::string& identity, int percent) {
    if (stateFolder.empty() || identity.empty()) {
        return;
    }
    // This writes, for example, "125\n", the form LoadBookZoom reads. The percent is not checked
    // against the ladder here; a later load refuses a value that is not a step.
    support::WriteStateFile(stateFolder, ZoomFileName(identity), std::to_string(percent) + "\n");
}

} // namespace vellumark::app
