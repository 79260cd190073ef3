/*
 * Checks that BOOK opens for reading and is a regular file, then fills an ExtractionState with its
 * absolute path and asks LocateAttachedArchive for the archive. The descriptor is used only for
 * the checks and closes when it leaves scope; a negative result from the locator means no archive,
 * reported as a ToolError.
 */
#include "book_file.h"

#include "file_io.h"
#include "tool_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace vellumark::book {

archive::ExtractionState OpenBook(const std::string& book) {
    support::UniqueFd fd(::open(book.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        throw ToolError("cannot read " + book + ": " + ErrnoText(errno));
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        throw ToolError("cannot read " + book + ": " + ErrnoText(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw ToolError("cannot read " + book + ": not a regular file");
    }
    archive::ExtractionState state;
    state.SourceExe = AbsolutePath(book);
    if (archive::LocateAttachedArchive(state, true) < 0) {
        throw ToolError("no book archive found in " + book);
    }
    return state;
}

} // namespace vellumark::book
