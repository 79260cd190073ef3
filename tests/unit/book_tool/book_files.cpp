/*
 * Scratch space and byte helpers for book tool tests. BookScratch makes a unique folder and
 * removes its whole tree when destroyed. PutFile and GetFile move whole files as raw bytes and
 * throw on failure. ReadFileTree snapshots a tree into a map that tests can compare. NoiseBytes
 * gives repeatable, incompressible bytes from a seed.
 */
#include "book_tool/book_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vellumark::testing {

namespace fs = std::filesystem;

BookScratch::BookScratch() {
    // The six trailing X's are replaced in place by mkdtemp, so the buffer must be writable; on
    // success it holds the created folder's name.
    std::string pattern = (fs::temp_directory_path() / "vellumark-book-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    path_ = pattern;
}

BookScratch::~BookScratch() {
    // The error_code overload keeps the destructor from throwing, even if the folder is already
    // gone.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void PutFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open or a failed write both leave the stream bad, so either one throws.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string GetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> ReadFileTree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) {
            // Only regular files are kept, so empty folders leave no trace. Keys use '/'
            // separators.
            files[fs::relative(item.path(), root).generic_string()] = GetFile(item.path().string());
        }
    }
    return files;
}

std::string NoiseBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The seed is a 32-bit unsigned value and the constant has high bits set, so the state is
    // never zero. A xorshift state of zero would stay zero forever.
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Each byte comes from bits 24 to 31 of the new state.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace vellumark::testing
