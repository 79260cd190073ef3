/*
 * Gives each test a private temporary folder, plus byte-exact file helpers. The constructor makes
 * the folder with mkdtemp, which creates it with mode 0700 under a unique name. The destructor
 * gives owner permissions back to that folder and to every folder below it so that remove_all can
 * enter them, then removes the tree and ignores errors. The write and read helpers throw when a
 * file cannot be opened or written. The existence checks use lstat, so a link reports itself
 * rather than its target.
 */
#include "test_support/temp_dir.h"

#include "test_support/wait_until.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace vellumark::testing {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vellumark-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave folders without permissions behind, the folder itself too; give them back
    // first.
    ::chmod(path_.c_str(), 0700);
    // Each folder gets 0700 when it is visited, before increment descends into it, so a folder
    // whose permissions were taken away can still be listed and emptied.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // chmod follows links, so links to folders are skipped and nothing outside the tree has
        // its mode changed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    std::string path = *this / name;
    WriteFileAndFolders(path, bytes);
    return path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // trunc replaces earlier content, and binary keeps bytes such as CR LF as they are.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check after the write covers both a file that did not open and a write that failed.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteFileAndFolders(const std::string& path, std::string_view bytes) {
    // This overload of create_directories throws when a folder cannot be made, so the file is
    // never attempted in that case.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, bytes);
}

void AppendFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot append to " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // Reads every byte up to the end of the file, zero bytes included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    // A link to a folder is not reported as a folder.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
}

std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Paths are relative to folder, so listings of trees in different temporary folders can be
        // compared. Sorting afterwards makes the result independent of directory read order.
        const std::string relative = std::filesystem::relative(it->path(), folder).string();
        // The link test comes first because is_directory follows links; a link to a folder is
        // listed with its target and is not entered.
        if (it->is_symlink(ec)) {
            lines.push_back(relative + "->" + std::filesystem::read_symlink(it->path(), ec).string());
        } else if (it->is_directory(ec)) {
            lines.push_back(relative + "/");
        } else {
            lines.push_back(relative + "=" + std::to_string(it->file_size(ec)));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool GoesSoon(const std::string& path) {
    // Polls every millisecond through HoldsWithin and gives up after ten seconds.
    return HoldsWithin(std::chrono::seconds(10), [&] { return !std::filesystem::exists(path); });
}

} // namespace vellumark::testing
