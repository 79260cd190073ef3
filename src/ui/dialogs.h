#pragma once

#include <optional>
#include <string>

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

} // namespace vellumark::ui
