#pragma once

#include <map>
#include <string>

namespace vellumark::testing {

// A fresh folder under $TMPDIR, removed with everything in it when the test ends.
class BookScratch {
public:
    BookScratch();
    ~BookScratch();
    BookScratch(const BookScratch&) = delete;
    BookScratch& operator=(const BookScratch&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes `bytes` to `path`, making the folders on the way.
void PutFile(const std::string& path, const std::string& bytes);
std::string GetFile(const std::string& path);

// Every regular file under `root`, by its '/'-separated path relative to `root`, with its bytes.
std::map<std::string, std::string> ReadFileTree(const std::string& root);

// Deterministic bytes that do not compress (a simple generator, so failures reproduce).
std::string NoiseBytes(std::size_t size, unsigned seed);

} // namespace vellumark::testing
