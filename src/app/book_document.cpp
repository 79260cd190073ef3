/*
 * Decides whether a path names a book file: it must be a regular file, its real path is resolved,
 * and the archive locator is asked to find an archive in it. FindBookOnCommandLine applies this to
 * the first argument only.
 */
#include "app/book_document.h"

#include "archive/extract.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace vellumark::app {

std::string BookFileAt(const std::string& name) {
    struct stat info {};
    // Only a regular file is searched: a FIFO or a device could hold the viewer forever.
    if (name.empty() || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    // realpath allocates its result with malloc, hence std::free; null means the path could not be
    // resolved.
    const std::unique_ptr<char, decltype(&std::free)> full(::realpath(name.c_str(), nullptr), &std::free);
    if (full == nullptr) {
        return {};
    }
    archive::ExtractionState state;
    state.SourceExe = full.get();
    return archive::LocateAttachedArchive(state, true) >= 0 ? state.SourceExe : std::string();
}

BookOnCommandLine FindBookOnCommandLine(const std::vector<std::string>& arguments) {
    BookOnCommandLine command;
    if (!arguments.empty()) {
        command.bookFile = BookFileAt(arguments.front());
    }
    // An offset of 0 keeps every argument when the first one names no book.
    command.arguments.assign(arguments.begin() + (command.bookFile.empty() ? 0 : 1), arguments.end());
    return command;
}

} // namespace vellumark::app
