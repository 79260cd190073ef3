#pragma once

#include "test_support/temp_dir.h"

#include <filesystem>
#include <string>

namespace vellumark::testing {

// A TempDir seen as the viewer sees its folders: the path ends with '/', as the book folder and
// the private folder do, so it can stand in for them as it is.
class TempFolder {
public:
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

    // Writes `bytes` to `name` inside the folder, making the folders on the way.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string full = path_ + name;
        WriteFileAndFolders(full, bytes);
        return full;
    }

private:
    TempDir dir_;
    std::string path_ = dir_.Path() + "/";
};

// Restores the process's current directory when it goes, so tests that move it leave no trace.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentDirectoryGuard() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }

private:
    std::filesystem::path saved_;
};

} // namespace vellumark::testing
