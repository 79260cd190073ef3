#pragma once

#include <cstddef>
#include <string>

namespace vellumark::browser_control {

// What the embedded page view tells the viewer's logic, the way up from BrowserControl. Every
// address is a local path: the view layer turns file: addresses into paths and keeps everything
// else (the web, the view's own pages, inline documents) to itself, since none of those is ever a
// file of the book.
class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;

    // Before the view reads the file at `path`: for the main document and for every frame alike
    // (the view cannot tell them apart), Back, Forward and reloads included. Answers whether the
    // view goes on; when not, it stays as it was (the reader has been told why).
    virtual bool BeforeNavigate(const std::string& path) = 0;

    // The view has begun showing the main document at `path`: it has the file and reads it.
    virtual void DocumentCommitted(const std::string& path) = 0;

    // The view has parsed the document at `path` in some frame, or taken it back from its history
    // cache: either way it holds the document and needs the file no more.
    virtual void DocumentParsed(const std::string& path) = 0;

    // The main document at `path` and its frames have loaded, or its load stopped with an error.
    // `path` tells this load apart from newer ones started meanwhile.
    virtual void LoadFinished(const std::string& path) = 0;
    virtual void LoadFailed(const std::string& path) = 0;

    // The deadline last set with BrowserControl::SetReadDeadline has passed: files handed to the
    // view by then count as read, whether or not the view ever said so (a frame removed before
    // its document was parsed, a page whose script never returns).
    virtual void ReadDeadlinePassed() = 0;

    // A file that a document asked for while it showed (a picture, a script, a style sheet, a
    // frame's page, whatever it loads) could not be read from `path`. A load the view itself
    // called off (the reader went elsewhere) is not told.
    virtual void FileLoadFailed(const std::string& path) = 0;

    // The main document at `path` has come to rest `top` pixels (of the page, as at 100%) down
    // from its top, after the reader scrolled it.
    virtual void PageScrolled(const std::string& path, long top) = 0;

    // The view's history has changed (a page was added, or Back or Forward moved in it).
    virtual void HistoryChanged() = 0;

    // A page asked to open `path` in a new window. Answers whether the view shows it in its own
    // page area instead (through BeforeNavigate like any other page); otherwise nothing opens.
    virtual bool NewWindowRequested(const std::string& path) = 0;

    // The answer to each BrowserControl::FindInPage and FindAgainInPage, in the order asked: how
    // many matches the page and its frames hold (0: none).
    virtual void FoundInPage(std::size_t matches) = 0;
};

} // namespace vellumark::browser_control
