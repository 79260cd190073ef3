#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vellumark::browser_control {

// The embedded page view as the viewer's logic sees it. The wx layer implements it on a web view;
// unit tests use a recording fake.
//
// Any operation that the underlying view refuses throws (std::runtime_error with a readable
// text); the wx boundary shows it in an error box and the viewer goes on.
//
// Events travel the other way, through BrowserEvents (browser_events.h).
class BrowserControl {
public:
    virtual ~BrowserControl() = default;

    // Starts showing the file at `path`, exactly as the caller holds it: pages, text files and
    // pictures alike. A relative path is resolved against the process's current directory at the
    // moment of the call.
    virtual void Navigate(const std::string& path) = 0;

    // The view's own history. Going where there is no page does nothing.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    // Whether the view's history holds a page of the reader's before / after the one shown.
    // BrowserEvents::HistoryChanged tells when the answers may have changed.
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    // The title of the main document shown (empty when it has none).
    virtual std::string ShownTitle() const = 0;

    // Loads the shown page again, through the same navigation hooks as any other load.
    virtual void Reload() = 0;

    // Shows pages at `percent` of their size, the page shown now and every page after it.
    virtual void SetZoom(int percent) = 0;

    // Once the page navigated to last has loaded, it is scrolled to the first place its text
    // shows `phrase` (letter case aside) and every such place is highlighted. A phrase found only
    // in the page's markup shows nothing; a load that fails forgets the phrase.
    virtual void ShowPhraseOnNextPage(const std::string& phrase) = 0;
    // Once the page navigated to last has loaded, it is scrolled `top` pixels (of the page, as at
    // 100%) down from its top, or as far as it goes.
    virtual void ScrollNextPageTo(long top) = 0;

    // Finds `text` in the shown page and its frames, letter case aside: every match is marked and
    // the first is scrolled into sight. BrowserEvents::FoundInPage answers with the number of
    // matches. An empty text unmarks everything.
    virtual void FindInPage(const std::string& text) = 0;
    // Shows the next match of the text found last (the previous one when `backwards`), going round
    // at the end; answered through BrowserEvents::FoundInPage too.
    virtual void FindAgainInPage(bool backwards) = 0;
    // Unmarks the matches of the find in the page.
    virtual void EndFindInPage() = 0;

    // Prints the shown page through the print dialog; what the reader answers is the dialog's
    // business. Printing to a file proposes a file in `outputFolder`. Returns the path of the
    // file the page went to when the reader printed to a file, nothing otherwise.
    virtual std::optional<std::string> Print(const std::string& outputFolder) = 0;

    // Selects all text of the shown page / copies the current selection to the clipboard.
    virtual void SelectAll() = 0;
    virtual void CopyToClipboard() = 0;

    // Pauses every sound and video element of the shown page (and of its frames).
    virtual void StopSound() = 0;

    // When false, the reader can neither select nor copy the page's text, by mouse, keyboard or
    // the view's own menus; the setting holds for every page shown afterwards.
    virtual void SetTextSelectionEnabled(bool enabled) = 0;

    // Once `fromNow` has passed, BrowserEvents::ReadDeadlinePassed runs (from the toolkit's loop,
    // the nested loops of dialogs included), whatever the page does meanwhile. A later call
    // replaces a deadline that has not passed yet.
    virtual void SetReadDeadline(std::chrono::milliseconds fromNow) = 0;
};

} // namespace vellumark::browser_control
