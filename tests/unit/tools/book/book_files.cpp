/*
 * Helpers for book tool tests. ReadFileTree maps each regular file below a root to its bytes,
 * keyed by a '/'-separated relative path so two trees compare as maps. NoiseBytes fills a buffer
 * from a seeded xorshift generator.
 */
#include "tools/book/book_files.h"

#include "test_support/temp_dir.h"

#include <cstdint>
#include <filesystem>

namespace vellumark::testing {

namespace fs = std::filesystem;

std::map<std::string, std::string> ReadFileTree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) {
            files[fs::relative(item.path(), root).generic_string()] = ReadFile(item.path().string());
        }
    }
    return files;
}

std::string NoiseBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // Any 32-bit seed is XORed into a constant with high bits set, so the state is never zero,
    // which xorshift needs to keep producing.
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Each byte is taken from bits 24 to 31 of the state.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace vellumark::testing
