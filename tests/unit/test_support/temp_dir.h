#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::testing {

// A fresh folder under $TMPDIR (or /tmp) for one test, mode 0700 like the folders the viewer makes,
// removed with everything in it at the end: the one temporary folder of the unit tests.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing '/'.
    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
    // Writes `bytes` to `name` inside the folder, making the folders on the way; the full path.
    std::string Write(std::string_view name, std::string_view bytes) const;

private:
    std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
// WriteFile, making the folders on the way first.
void WriteFileAndFolders(const std::string& path, std::string_view bytes);
void AppendFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// True once nothing is at `path` any more, waiting up to ten seconds for it to go (work done on
// a thread of its own).
bool GoesSoon(const std::string& path);
bool IsDirectory(const std::string& path);
void MakeFolder(const std::string& path);

// Everything below folder, sorted, one line each: "name/" for folders, "name=<size>" for files,
// "name->target" for links. Shows at a glance whether anything appeared or went.
std::vector<std::string> ListTree(const std::string& folder);

} // namespace vellumark::testing
