#pragma once

#include <string>
#include <sys/types.h>

namespace vellumark::support {

// The whole content of a file. Raises IoError naming the file when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Creates or truncates the file and writes `bytes` to it. Raises IoError naming the file when it
// cannot be created or written.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A file created (or truncated) on construction and written in pieces; for output that is produced
// while the reader answers questions. Raises IoError naming the file.
class FileWriter {
public:
    explicit FileWriter(const std::string& path);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();

    void Write(const std::string& bytes);
    // Reports a failed close (a write that did not reach the disk); the destructor cannot.
    void Close();

private:
    std::string path_;
    int fd_ = -1;
};

// Replaces the file's content as one step: the bytes go to a new file beside it, which is then
// renamed over it, so a crash or a full disk never leaves a half-written file. A file that exists
// keeps its permission bits; a new one gets `newFileMode`. Raises IoError naming the file.
void ReplaceFileBytes(const std::string& path, const std::string& bytes, mode_t newFileMode);

} // namespace vellumark::support
