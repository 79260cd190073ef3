#pragma once

#include "support/unique_fd.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark::book {

// "strerror(errno)" for messages of the form "cannot read FILE: <reason>".
std::string ErrnoText(int error);

// The whole content of a file, read into `content` (its capacity is reused between calls); a pipe
// is read to its end. Raises ToolError "cannot read PATH: reason".
void ReadWholeFile(const std::string& path, std::string& content);

// A file written front to back that remembers how many bytes it holds. Every failure raises
// ToolError naming `displayName`.
class OutputFile {
public:
    OutputFile(support::UniqueFd fd, std::string displayName);

    void Write(std::string_view bytes);
    // Appends the whole content of another file (the viewer program), streamed in chunks.
    void AppendFileContent(const std::string& path);
    // Flushes to disk and closes; a failure here still means the file is incomplete.
    void Close();

    std::uint64_t Size() const { return size_; }
    int Descriptor() const { return fd_.Get(); }

private:
    support::UniqueFd fd_;
    std::string displayName_;
    std::uint64_t size_ = 0;
};

// An absolute, lexically normal form of `path` (relative paths are taken from the current folder).
std::string AbsolutePath(const std::string& path);

// The folder that holds the running vellumark-book executable, ending with '/'.
std::string OwnProgramFolder();

} // namespace vellumark::book
