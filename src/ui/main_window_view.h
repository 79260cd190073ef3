#pragma once

#include <string>
#include <vector>

namespace vellumark::ui {

// The six toolbar buttons, by the command they run (the designed ExplorerButton1, 2, 3, 4, 5, 7).
enum class ToolbarButton { Back, Forward, Open, Home, Search, Exit };

// The items of the page area's context menu (PopupMenu1). Their order in the menu, their captions
// and their keys are the command table's (app/command_table.h); nothing depends on this order.
enum class MenuItem {
    Back1,    // Ctrl+B
    Forward1, // Ctrl+F
    Open1,    // Ctrl+O
    Home1,    // Ctrl+H
    Search1,
    Print1,
    SelectAll1,       // Ctrl+A
    CopytoClipboard1, // Ctrl+C
    StopSound1,       // Ctrl+S
    About1,
    Exit1,
    // Beyond the book's configuration, which names the items above.
    ZoomIn1,      // Ctrl+plus (and Ctrl+equal)
    ZoomOut1,     // Ctrl+minus
    ActualSize1,  // Ctrl+0
    FullScreen1,  // F11
    FindInPages1, // Ctrl+Shift+F
    AddBookmark1, // Ctrl+D
    Bookmarks1,
    History1,
    FindInPage1, // "/" in the page, outside a text field
};

// A rectangle of the screen in pixels: the part of the screen that windows may cover, without
// the desktop's panels and docks.
struct ScreenArea {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// Which of a toolbar button's two pictures: the one it shows while focused or hovered, or the
// one it shows otherwise.
enum class ButtonLook { Focused, Normal };

// The main window as the logic sees it. Everything starts as a book that sets nothing gets it, so
// that a book's configuration only has to name what it changes: window 772 x 546 at
// (188, 147) with a sizeable border, toolbar shown, every button shown with its default caption
// and built-in pictures, every menu item enabled with its default caption, empty logo view.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // The whole toolbar (buttons and logo view). Hidden, the page area takes the whole window.
    virtual void SetToolbarVisible(bool visible) = 0;
    virtual bool ToolbarVisible() const = 0;
    // A hidden button leaves its place empty; the others do not move.
    virtual void SetButtonVisible(ToolbarButton button, bool visible) = 0;
    virtual void SetButtonCaption(ToolbarButton button, const std::string& caption) = 0;
    // A disabled button is greyed and does nothing when clicked.
    virtual void SetButtonEnabled(ToolbarButton button, bool enabled) = 0;
    // Loads a BMP file as one of the button's pictures. Throws std::runtime_error (naming the
    // file) when it is not a readable bitmap; the button then keeps its picture.
    virtual void LoadButtonPicture(ToolbarButton button, ButtonLook look, const std::string& bmpPath) = 0;

    virtual void SetMenuItemCaption(MenuItem item, const std::string& caption) = 0;
    virtual void SetMenuItemEnabled(MenuItem item, bool enabled) = 0;

    virtual void SetCaption(const std::string& caption) = 0;
    // true: sizeable border with system menu, minimise and maximise boxes. false: fixed thin
    // border with no system menu, no minimise, maximise or close box.
    virtual void SetSizeableBorder(bool sizeable) = 0;

    // Width of the primary display in pixels.
    virtual int ScreenWidth() = 0;
    // The primary display's work area (the whole display when nothing is docked on it).
    virtual ScreenArea WorkArea() = 0;
    // The outer areas of the other viewers' main windows shown on the screen now (other books
    // open side by side); empty where windows cannot be seen from here (Wayland).
    virtual std::vector<ScreenArea> OtherViewerWindows() = 0;
    virtual void Maximize() = 0;
    // Places the window at a fixed position with the given outer size. The size is never
    // negative; a size below the platform's minimum is enlarged to it.
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    // Gives the window the given outer size (never negative), centred on the screen when it is
    // first shown.
    virtual void SetSizeCentred(int width, int height) = 0;
    // true: the window covers the whole screen without border or title. false: the window gets
    // back the size and place it had before. Keys that only mean something in full screen
    // (Escape) reach the logic only while it is on, so that elsewhere they keep their meaning.
    virtual void SetFullScreen(bool on) = 0;

    // Shows one picture file (a GIF plays its animation) in the logo view at the right end of
    // the toolbar. Throws std::runtime_error when no file exists at `path`.
    virtual void ShowLogoPicture(const std::string& path) = 0;

    // false: the main window is not shown when the main loop starts (a viewer that hands its
    // file over to the running one).
    virtual void SetShownAtStart(bool shown) = 0;

    // Ends the main loop after the current handler returns; the handler goes on to its end.
    virtual void RequestTermination() = 0;

    // Opens the book file (a full path) in a window of its own: a viewer of that book, started
    // from this viewer's program and reading the book as a document (a viewer already showing the
    // book comes forward instead). Raises an error naming the book when none could be started.
    virtual void OpenBookWindow(const std::string& bookFile) = 0;

    // Called now and then during long work on the interface thread (a large page being
    // decrypted): the window repaints, and the reader's clicks and keys do not reach it until the
    // work is done; a box the work opens meanwhile (a page password) takes them as usual.
    virtual void KeepResponsive() {}
};

} // namespace vellumark::ui
