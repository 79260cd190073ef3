#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark::book {

// "strerror(errno)" for messages of the form "cannot read FILE: <reason>".
std::string ErrnoText(int error);

// An owned file descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release();

private:
    int fd_ = -1;
};

// The whole content of a regular file, read into `content` (its capacity is reused between calls).
// Raises ToolError "cannot read PATH: reason".
void ReadWholeFile(const std::string& path, std::string& content);

// A file written front to back that remembers how many bytes it holds. Every failure raises
// ToolError naming `displayName`.
class OutputFile {
public:
    OutputFile(FileDescriptor fd, std::string displayName);

    void Write(std::string_view bytes);
    // Appends the whole content of another file (the viewer program), streamed in chunks.
    void AppendFileContent(const std::string& path);
    // Flushes to disk and closes; a failure here still means the file is incomplete.
    void Close();

    std::uint64_t Size() const { return size_; }
    int Descriptor() const { return fd_.Get(); }

private:
    FileDescriptor fd_;
    std::string displayName_;
    std::uint64_t size_ = 0;
};

// An absolute, lexically normal form of `path` (relative paths are taken from the current folder).
std::string AbsolutePath(const std::string& path);

// The folder that holds the running vellumark-book executable, ending with '/'.
std::string OwnProgramFolder();

} // namespace vellumark::book
