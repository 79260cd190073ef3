#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::ui {

// The modal dialogs of the main window's commands, other than message boxes.
class DialogService {
public:
    virtual ~DialogService() = default;

    // The file-open dialog. `filter` is in the "Caption|*.a;*.b|Caption|*.c" form (first entry
    // selected), its patterns matched as they are written, letter case included. The dialog
    // opens in `initialFolder` and offers `initialName` (a bare file name; empty: none) as the
    // chosen file. Returns the chosen path, or nothing when the reader cancels or closes the
    // dialog.
    virtual std::optional<std::string> ShowOpenFileDialog(const std::string& filter,
                                                          const std::string& initialFolder,
                                                          const std::string& initialName) = 0;
};

// The full-text search dialog, created once and kept hidden between showings so that its phrase
// and position survive.
class SearchDialogService {
public:
    virtual ~SearchDialogService() = default;

    // Shows the dialog modally; returns when it closes.
    virtual void ShowSearchDialog() = 0;
    // Does what the dialog's find button does, without showing the dialog; with no phrase yet,
    // shows the dialog instead.
    virtual void RepeatFind() = 0;
};

// The list of every page holding a phrase, in a window of its own that stays open beside the
// page.
class PhraseListService {
public:
    virtual ~PhraseListService() = default;

    // Shows the window, or brings it forward, with the keyboard in its phrase box.
    virtual void ShowPhraseList() = 0;
};

// One page of a list the reader chooses from: its title and where it is.
struct PageRow {
    std::string title;
    std::string address;
};

// Which list of pages: the bookmarks (each can be removed) or the pages visited in this run.
enum class PageListKind { Bookmarks, History };

// What the reader did in a list of pages: the rows removed (indices into the rows shown, in the
// order removed) and the row chosen to go to, if any.
struct PageListAnswer {
    std::vector<std::size_t> removed;
    std::optional<std::size_t> chosen;
};

// The windows that list pages: a modal window with the list, its title naming the kind, and its
// buttons (Go to, Remove for bookmarks, Close). Enter or a double click goes to the selected row;
// Delete removes a selected bookmark.
class PageListService {
public:
    virtual ~PageListService() = default;

    // Shows the list until the reader goes to a row or closes the window.
    virtual PageListAnswer ShowPageList(PageListKind kind, const std::vector<PageRow>& rows) = 0;
};

} // namespace vellumark::ui
