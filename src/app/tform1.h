#pragma once

#include "app/viewer_state.h"
#include "browser_control/browser_control.h"
#include "browser_control/browser_events.h"
#include "protect/page_hooks.h"
#include "ui/dialogs.h"
#include "ui/find_bar_view.h"
#include "ui/input_box.h"
#include "ui/main_window_view.h"
#include "ui/message_box.h"

#include <memory>
#include <string>
#include <vector>

namespace vellumark::app {

class BookPreload;

// What the main window's logic talks to. The wx layer passes its real windows; tests pass fakes.
struct TForm1Services {
    ui::MainWindowView& window;
    browser_control::BrowserControl& browser;
    ui::MessageBoxService& boxes;
    ui::InputBoxService& inputs;
    ui::DialogService& dialogs;
    ui::SearchDialogService& search;
    ui::PhraseListService& phraseList;
    ui::PageListService& pageLists;
    ui::FindBarView& findBar;
    // The time now, by which readable pages are due back (the steady clock unless given).
    protect::SteadyClock clock = {};
};

// The main window's logic: start-up and shutdown, the configuration it applies, the viewer
// password, the commands of the toolbar and the page area's context menu, and the navigation
// handlers that show protected pages. The wx layer forwards each event to the handler of the
// same name; the page view's events arrive through BrowserEvents, which runs the browser handlers
// below. An exception leaving a handler is shown by the wx layer in an error box and the viewer
// goes on.
class TForm1 : public browser_control::BrowserEvents {
public:
    // `state` must already hold TempFolder and PagePasswordFolder (and the arguments); it lives as long as
    // the TForm1.
    TForm1(ViewerState& state, const TForm1Services& services);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Runs once before the main loop, whether or not this viewer is the first. Extracts the
    // book, applies its configuration, asks for the viewer password and shows the first page.
    // An error from a step (an unreadable button picture, a logo that cannot be written) leaves
    // by exception after the steps before it took effect; the main loop starts all the same.
    // The folders of viewers that were killed are removed, on a thread of their own, from the
    // moment the first page has loaded (or failed to), or from the end of start-up when no page was
    // asked for. Once the viewer is ending (ViewerState::EndRequested) it stops early, shows
    // nothing and tells nothing of a book cut short by that.
    void FormCreate();
    // The book's preparation was started ahead (see BookPreload): FormCreate takes its result
    // where it would otherwise extract the book and read its configuration. Before FormCreate.
    void UsePreload(std::unique_ptr<BookPreload> preload);
    // Runs once after the main loop has ended: stops the removal of killed viewers' folders where
    // it is, and removes everything start-up wrote (extracted files, page backup, logo picture). A
    // viewer that handed its file over deletes nothing.
    void FormDestroy();

    // Records `name` as CurrentFile and shows it when a file exists under it (relative names
    // against the current directory). Folders and missing files are ignored silently.
    void ShowDocument(const std::string& name);

    // The commands of the toolbar, the page area's context menu and the shortcut keys: one handler
    // each, which its button, its menu item and its keys all run (see command_table.h).
    void Back1Click();
    void Forward1Click();
    void Open1Click();
    void Home1Click();
    void Search1Click();
    void Print1Click();
    void SelectAll1Click();
    void CopytoClipboard1Click();
    void StopSound1Click();
    void About1Click();
    void About2Click();
    void Exit1Click();
    // The page's zoom, along a ladder of steps; it holds for the rest of the session and is kept
    // for the book's next run.
    void ZoomIn1Click();
    void ZoomOut1Click();
    void ActualSize1Click();
    // Full screen (F11 and its menu item) and, while in it, Escape to leave it.
    void FullScreen1Click();
    void LeaveFullScreen();
    // The list of every page holding a phrase (Ctrl+Shift+F and its menu item).
    void FindInPages1Click();
    // Bookmarks (kept for the book between runs) and the pages visited in this run: Add Bookmark
    // (Ctrl+D) marks the page shown; the lists open a page through the page hooks like any other.
    void AddBookmark1Click();
    void Bookmarks1Click();
    void History1Click();
    // Find in the page shown: "Find in Page..." and "/" in the page open the find bar; the bar's
    // text changes, Enter (next), Shift+Enter (previous) and Escape (close) come from the window.
    void FindInPage1Click();
    void FindBarTextChanged();
    void FindBarNext();
    void FindBarPrevious();
    void FindBarClosed();

    // Keys of their own: F5 loads the shown page again; F3 finds the next page holding the
    // search dialog's phrase without showing the dialog (and shows it while it has no phrase).
    void ReloadPage();
    void RepeatFind();

    // Browser events, addresses as local paths. Before-navigate comes for every navigation
    // (frames too) before the file is read; document-committed when the browser has begun showing
    // a main document, so it is running (pages handed to it while it was starting get their time
    // from the first one); document-parsed when the browser has parsed one
    // document (in any frame), so it has read the file; navigate-complete once the main document
    // and its frames are loaded; navigate-error when loading stopped with an error. The last two
    // carry the main document's address, which tells their load apart from newer ones.
    // Before-navigate answers whether the browser goes on: not to a page of the book that is
    // missing, which the reader is told of, so the page shown stays.
    bool WebBrowser_V11BeforeNavigate(const std::string& url);
    void WebBrowser_V11DocumentCommitted(const std::string& url);
    void WebBrowser_V11DocumentParsed(const std::string& url);
    void WebBrowser_V11NavigateComplete(const std::string& url);
    void WebBrowser_V11NavigateError(const std::string& url);
    // The read deadline set after a page was made readable has passed: pages readable for too long
    // go back to their stored bytes, and the deadline is set again for the next one.
    void WebBrowser_V11ReadDeadlinePassed();
    // A file a page asked for could not be read: when it is a file of the book (a name a script
    // built, which no scan of the page foresaw, or one asked for before the rest of the book was
    // written), it is written and linked under that spelling, and the page is loaded again once it
    // has loaded, so it does not stay without it.
    void WebBrowser_V11FileLoadFailed(const std::string& path);
    // The main document came to rest after a scroll: the place is kept for the book's next run.
    void WebBrowser_V11PageScrolled(const std::string& url, long top);
    // The view's history changed: Back and Forward are greyed when there is nothing to go to.
    void WebBrowser_V11HistoryChanged();

    // Files dropped on the window, in the order the drop lists them. They are shown last dropped
    // first; the first name under which no file exists becomes CurrentFile and ends the walk. An
    // error from the browser ends the walk quietly, without an error box.
    void mdDropFiles1FilesDroped(const std::vector<std::string>& droppedFiles);

    // A file handed over by a viewer started after this one: it becomes Home's target and is
    // shown (when it exists).
    void OpenHandedOverFile(const std::string& name);

    // The open dialog's filter.
    static constexpr const char* OpenDialogFilter =
        "HTML,HTM,TXT Files|*.html;*.htm;*.txt|Text Files|*.txt|Image Files|*.gif;*.jpg;*.jpeg;*.bmp|All "
        "Files|*.*";

private:
    bool BeforeNavigate(const std::string& path) override { return WebBrowser_V11BeforeNavigate(path); }
    void DocumentCommitted(const std::string& path) override { WebBrowser_V11DocumentCommitted(path); }
    void DocumentParsed(const std::string& path) override { WebBrowser_V11DocumentParsed(path); }
    void LoadFinished(const std::string& path) override { WebBrowser_V11NavigateComplete(path); }
    void LoadFailed(const std::string& path) override { WebBrowser_V11NavigateError(path); }
    void ReadDeadlinePassed() override { WebBrowser_V11ReadDeadlinePassed(); }
    void FileLoadFailed(const std::string& path) override { WebBrowser_V11FileLoadFailed(path); }
    void PageScrolled(const std::string& path, long top) override { WebBrowser_V11PageScrolled(path, top); }
    void HistoryChanged() override { WebBrowser_V11HistoryChanged(); }
    // The viewer has one page area: a link meant for a new window opens in it.
    bool NewWindowRequested(const std::string& /*path*/) override { return true; }
    void FoundInPage(std::size_t matches) override;

    // What Open and a drop do with a file: a book file opens in a window of its own, anything else
    // here (ShowDocument).
    void OpenFileOrBook(const std::string& name);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vellumark::app
