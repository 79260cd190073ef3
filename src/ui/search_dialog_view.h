#pragma once

#include <string>

namespace vellumark::ui {

// The search dialog's window as its logic sees it: a phrase box (Edit1), the find button
// (Button1), a Close button, and a one-line status label (Label3DBorder1). The window layer
// forwards the phrase box's changes and the two buttons' clicks to search::TForm2.
class SearchDialogView {
public:
    virtual ~SearchDialogView() = default;

    // The phrase exactly as typed.
    virtual std::string PhraseText() const = 0;
    virtual void SetFindButtonCaption(const std::string& caption) = 0;
    // Shows text in the status label and repaints it at once: the walk that follows runs
    // without returning to the event loop.
    virtual void SetStatusText(const std::string& text) = 0;

    virtual int ScreenWidth() const = 0;
    virtual int DialogWidth() const = 0;
    virtual void MoveTo(int left, int top) = 0;

    // Shows the dialog modally; returns once CloseDialog() has been called (or the reader
    // closed it otherwise).
    virtual void ShowModal() = 0;
    virtual void CloseDialog() = 0;
};

} // namespace vellumark::ui
