#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vellumark::support {

// The whole content of a file. Raises IoError naming the file when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// A regular file opened for reading in pieces. Raises IoError naming the file when it cannot be
// opened or read; a FIFO or device at the path is refused rather than waited on.
class FileReader {
public:
    explicit FileReader(const std::string& path);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // Up to `size` bytes into `buffer`; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);

private:
    std::string path_;
    int fd_ = -1;
};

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

    void Write(std::string_view bytes);
    // Cuts the file back to its first `size` bytes; writing goes on from there.
    void Truncate(std::uint64_t size);
    // Reports a failed close (a write that did not reach the disk); the destructor cannot.
    void Close();

private:
    std::string path_;
    int fd_ = -1;
};

// Replaces the file's content as one step: the bytes go to a new file beside it, which is then
// renamed over it, so a crash or a full disk never leaves a half-written file. The file gets `mode`
// from its first byte on, whatever stood there before; a symbolic link at the path is replaced by
// the file, never written through. Raises IoError naming the file.
void ReplaceFileBytes(const std::string& path, const std::string& bytes, mode_t mode);

} // namespace vellumark::support
