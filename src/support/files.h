#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "support/unique_fd.h"

namespace vellumark::support {

// True when a file (not a folder) exists at path (a relative path counts from the current
// directory), following symbolic links. Never throws.
bool FileExists(const std::string& path);

// Which files a reader opens. The viewer reads regular files only, so a FIFO or device at a path
// can never make it wait; the book tool also reads a password from a pipe.
enum class ReadableFiles { RegularOnly, AnyKind };

// The whole content of a file. Raises IoError naming the file when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);
// The same into `bytes`, whose capacity is reused when one buffer reads many files.
void ReadFileBytes(const std::string& path, std::string& bytes, ReadableFiles kinds);

// A file opened for reading in pieces. Raises IoError naming the file when it cannot be opened or
// read; with RegularOnly a FIFO or device at the path is refused rather than waited on.
class FileReader {
public:
    explicit FileReader(const std::string& path, ReadableFiles kinds = ReadableFiles::RegularOnly);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Up to `size` bytes into `buffer`; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    // The file's size when it was opened: a hint only, the file may change meanwhile.
    std::size_t SizeHint() const { return sizeHint_; }

private:
    std::string path_;
    UniqueFd fd_;
    std::size_t sizeHint_ = 0;
};

// Creates or truncates the file and writes `bytes` to it. Raises IoError naming the file when it
// cannot be created or written.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A file created (or truncated) on construction and written in pieces; for output that is produced
// while the reader answers questions. A link or anything but a regular file at the path is never
// written through: the construction fails. Raises IoError naming the file.
class FileWriter {
public:
    explicit FileWriter(const std::string& path);
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void Write(std::string_view bytes);
    // Cuts the file back to its first `size` bytes; writing goes on from there.
    void Truncate(std::uint64_t size);
    // Reports a failed close (a write that did not reach the disk); the destructor cannot.
    void Close();

private:
    std::string path_;
    UniqueFd fd_;
};

// Replaces the file's content as one step: the bytes go to a new file beside it, which is then
// renamed over it, so a crash or a full disk never leaves a half-written file. The file gets `mode`
// from its first byte on, whatever stood there before; a symbolic link at the path is replaced by
// the file, never written through. Raises IoError naming the file.
void ReplaceFileBytes(const std::string& path, const std::string& bytes, mode_t mode);

} // namespace vellumark::support
