#include "main_window.h"

#include "app/builtin_assets.h"
#include "app/command_table.h"
#include "app/tform1.h"
#include "archive/extract.h"
#include "open_dialogs.h"
#include "other_viewer_windows.h"
#include "support/detached_process.h"
#include "support/io_error.h"
#include "text_convert.h"

#include <gtk/gtk.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <chrono>

namespace vellumark::wx {
namespace {

// The window a book gets when its configuration sets no place or size of its own.
constexpr int kDesignedLeft = 188, kDesignedTop = 147, kDesignedWidth = 772, kDesignedHeight = 546;
constexpr int kToolbarHeight = 49;
constexpr int kLogoWidth = 67, kLogoHeight = 47;
constexpr int kButtonTop = 4, kButtonWidth = 50, kButtonHeight = 40;
// Right of the last button: the logo never comes nearer.
constexpr int kButtonsRight = 268 + kButtonWidth + 8;
// The smallest window the reader can make: the buttons, the logo and a strip of page. A book
// that asks for a smaller window gets it, but the reader cannot shrink it further.
constexpr int kReaderMinimumWidth = kButtonsRight + kLogoWidth, kReaderMinimumHeight = kToolbarHeight + 150;

constexpr int kFirstButtonLeft = 8, kButtonSpacing = 2;

// The keys a button's tooltip names beside its caption: every key of its command.
wxString ButtonTip(ui::ToolbarButton button, const wxString& caption) {
    wxString keys;
    for (const auto& stroke : app::CommandOf(button).keys) {
        keys += (keys.empty() ? "" : ", ") + ToWx(app::KeyStrokeText(stroke));
    }
    return keys.empty() ? caption : caption + " (" + keys + ")";
}

wxString MenuLabel(ui::MenuItem item, const wxString& caption) {
    for (const auto& stroke : app::CommandOf(item).keys) {
        if (stroke.shownInMenu) {
            return caption + "\t" + ToWx(app::KeyStrokeText(stroke));
        }
    }
    return caption;
}

int WxModifiers(unsigned modifiers) {
    int flags = wxACCEL_NORMAL;
    flags |= (modifiers & app::KeyStroke::Ctrl) != 0 ? wxACCEL_CTRL : 0;
    flags |= (modifiers & app::KeyStroke::Shift) != 0 ? wxACCEL_SHIFT : 0;
    flags |= (modifiers & app::KeyStroke::Alt) != 0 ? wxACCEL_ALT : 0;
    return flags;
}

int WxKey(int key) {
    switch (key) {
    case app::KeyStroke::Left:
        return WXK_LEFT;
    case app::KeyStroke::Right:
        return WXK_RIGHT;
    case app::KeyStroke::F3:
        return WXK_F3;
    case app::KeyStroke::F5:
        return WXK_F5;
    case app::KeyStroke::F11:
        return WXK_F11;
    case app::KeyStroke::Escape:
        return WXK_ESCAPE;
    case app::KeyStroke::NumpadAdd:
        return WXK_NUMPAD_ADD;
    case app::KeyStroke::NumpadSubtract:
        return WXK_NUMPAD_SUBTRACT;
    case app::KeyStroke::Numpad0:
        return WXK_NUMPAD0;
    default:
        return key;
    }
}

// In a narrow window the logo is cut at the window's edge rather than laid over the buttons.
int LogoLeft(int toolbarWidth) {
    return std::max(kButtonsRight, toolbarWidth - kLogoWidth);
}

// Window-manager hints for a window without sizeable border or border icons: a border and a
// title bar, and the window may only be moved (the toolkit's GDK decoration and function bits).
constexpr int kDecorBorderAndTitle = (1 << 1) | (1 << 3);
constexpr int kFunctionMoveOnly = 1 << 2;
// Window managers maximise only a window that they may move and resize too.
constexpr int kFunctionMoveResizeMaximize = (1 << 1) | (1 << 2) | (1 << 4);

} // namespace

MainWindow::MainWindow(HandlerGuard& guard)
    : guard_(guard), frame_(new wxFrame(nullptr, wxID_ANY, "Vellumark", wxPoint(kDesignedLeft, kDesignedTop),
                                        wxSize(kDesignedWidth, kDesignedHeight))) {
    inputCatcher_ = gtk_invisible_new();
    g_object_ref_sink(inputCatcher_);
    BuildToolbar();
    browser_ = std::make_unique<WebViewBrowser>(frame_, guard_);
    findBar_ = std::make_unique<FindBar>(frame_, [this] { GiveThePageTheKeyboard(); });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(toolbar_, 0, wxEXPAND);
    column->Add(browser_->View(), 1, wxEXPAND);
    column->Add(findBar_->Panel(), 0, wxEXPAND);
    frame_->SetSizer(column);
    BuildMenu();
    frame_->Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
    placed_ = std::make_unique<PlacedWindow>(frame_);
}

MainWindow::~MainWindow() {
    gtk_widget_destroy(inputCatcher_);
    g_object_unref(inputCatcher_);
}

void MainWindow::BuildToolbar() {
    toolbar_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxSize(kDesignedWidth, kToolbarHeight));
    toolbar_->SetMinSize(wxSize(-1, kToolbarHeight));
    int left = kFirstButtonLeft;
    for (const auto& command : app::Commands()) {
        if (!command.button) {
            continue;
        }
        const ui::ToolbarButton id = *command.button;
        auto* button = new ToolbarButton(toolbar_, wxPoint(left, kButtonTop),
                                         wxSize(kButtonWidth, kButtonHeight), command.defaultCaption);
        left += kButtonWidth + kButtonSpacing;
        button->SetNormalPicture(
            ButtonPictureFromBytes(app::BuiltinButtonPicture(id, ui::ButtonLook::Normal)));
        button->SetFocusedPicture(
            ButtonPictureFromBytes(app::BuiltinButtonPicture(id, ui::ButtonLook::Focused)));
        button->Bind(wxEVT_BUTTON, [this, run = command.run](wxCommandEvent&) {
            if (form_ != nullptr) {
                RunCommand([&] { (form_->*run)(); });
            }
        });
        button->SetToolTip(ButtonTip(id, command.defaultCaption));
        buttons_[id] = button;
    }
    logo_ = new LogoView(toolbar_, wxSize(kLogoWidth, kLogoHeight));
    toolbar_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayOutToolbar();
        event.Skip();
    });
    toolbar_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintToolbarBevel(); });
    LayOutToolbar();
}

void MainWindow::LayOutToolbar() {
    const wxSize size = toolbar_->GetClientSize();
    logo_->SetSize(LogoLeft(size.x), (kToolbarHeight - kLogoHeight) / 2, kLogoWidth, kLogoHeight);
    toolbar_->Refresh();
}

void MainWindow::PaintToolbarBevel() {
    // A lowered box over the part of the toolbar that the logo leaves free.
    wxPaintDC dc(toolbar_);
    const wxSize size = toolbar_->GetClientSize();
    const int right = LogoLeft(size.x) - 1;
    const int bottom = kToolbarHeight - 1;
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(0, 0, right, 0);
    dc.DrawLine(0, 0, 0, bottom);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(0, bottom, right + 1, bottom);
    dc.DrawLine(right, 0, right, bottom);
}

void MainWindow::BuildMenu() {
    menu_ = std::make_unique<wxMenu>();
    for (const auto& command : app::Commands()) {
        if (!command.menu) {
            continue;
        }
        const int id = wxWindow::NewControlId();
        menuIds_[command.menu->item] = id;
        menu_->Append(id, MenuLabel(command.menu->item, command.defaultCaption));
        if (command.menu->separatorAfter) {
            menu_->AppendSeparator();
        }
        frame_->Bind(
            wxEVT_MENU, [this, item = command.menu->item](wxCommandEvent&) { RunMenuCommand(item); }, id);
    }
    // A key does what its command does, and nothing while the menu item it goes with is disabled.
    for (const auto& command : app::Commands()) {
        for (const auto& stroke : command.keys) {
            const int id = wxWindow::NewControlId();
            (command.keysOnlyInFullScreen ? fullScreenShortcuts_ : shortcuts_)
                .emplace_back(WxModifiers(stroke.modifiers), WxKey(stroke.key), id);
            frame_->Bind(
                wxEVT_MENU,
                [this, run = command.run, gate = app::KeyGateOf(command)](wxCommandEvent&) {
                    if (form_ == nullptr || (gate && !menu_->IsEnabled(menuIds_.at(*gate)))) {
                        return;
                    }
                    RunCommand([&] { (form_->*run)(); });
                },
                id);
        }
    }
    InstallShortcuts(false);
}

void MainWindow::InstallShortcuts(bool fullScreen) {
    // The shortcut keys work wherever the menu is attached: the page area and the rest of the
    // main window. A key taken here never reaches the page, so the keys of full screen (Escape)
    // are taken only while it is on.
    std::vector<wxAcceleratorEntry> shortcuts = shortcuts_;
    if (fullScreen) {
        shortcuts.insert(shortcuts.end(), fullScreenShortcuts_.begin(), fullScreenShortcuts_.end());
    }
    frame_->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(shortcuts.size()), shortcuts.data()));
}

void MainWindow::RunMenuCommand(ui::MenuItem item) {
    // A gesture reaches here even when its item is disabled; a disabled item does nothing.
    if (form_ == nullptr || !menu_->IsEnabled(menuIds_.at(item))) {
        return;
    }
    RunCommand([&] { (form_->*app::CommandOf(item).run)(); });
}

void MainWindow::RunCommand(const std::function<void()>& command) {
    guard_.Run(command);
    GiveThePageTheKeyboard();
}

void MainWindow::GiveThePageTheKeyboard() {
    // Once the toolkit is done with the click (a clicked button takes the focus after its
    // handler) and any dialog the command opened has gone, Page Down and the arrows scroll the
    // page again without a click into it.
    frame_->CallAfter([this] {
        // The find bar keeps the keyboard it was opened with.
        if (!ending_ && frame_->IsShown() && !findBar_->HasKeyboard()) {
            browser_->TakeKeyboard();
        }
    });
}

void MainWindow::BringForward() {
    if (ending_) {
        return;
    }
    const bool shown = frame_->IsShown();
    if (shown) {
        // A minimised window is restored first: raising it alone leaves it on the task bar.
        if (frame_->IsIconized()) {
            frame_->Iconize(false);
        }
        frame_->Raise();
    }
    // A dialog that is open (a command's, or the book's password prompt before the window shows)
    // stays in front of the window and keeps the keyboard: the window waits for it.
    if (!PresentOpenDialog() && shown) {
        GiveThePageTheKeyboard();
    }
}

void MainWindow::Attach(app::TForm1& form) {
    form_ = &form;
    browser_->Attach(form, *this);
    const auto forward = [this](void (app::TForm1::*handler)()) {
        return [this, handler] { guard_.Run([&] { (form_->*handler)(); }); };
    };
    findBar_->SetActions({forward(&app::TForm1::FindBarTextChanged), forward(&app::TForm1::FindBarNext),
                          forward(&app::TForm1::FindBarPrevious), forward(&app::TForm1::FindBarClosed)});
}

void MainWindow::FindKeyPressed() {
    RunMenuCommand(ui::MenuItem::FindInPage1);
}

void MainWindow::ContextMenuRequested() {
    frame_->PopupMenu(menu_.get());
}

void MainWindow::GestureMade(PageGesture gesture) {
    switch (gesture) {
    case PageGesture::Back:
        RunMenuCommand(ui::MenuItem::Back1);
        break;
    case PageGesture::Forward:
        RunMenuCommand(ui::MenuItem::Forward1);
        break;
    case PageGesture::ZoomIn:
        RunMenuCommand(ui::MenuItem::ZoomIn1);
        break;
    case PageGesture::ZoomOut:
        RunMenuCommand(ui::MenuItem::ZoomOut1);
        break;
    }
}

std::vector<wxWindow*> MainWindow::DropAreas() const {
    return {toolbar_, browser_->View()};
}

void MainWindow::ShowAtStart() {
    if (terminationRequested_) {
        // Asked to end before the main loop ran: the loop starts only to take the request.
        frame_->CallAfter([this] { TakeTerminationRequest(); });
        return;
    }
    if (!shownAtStart_) {
        return;
    }
    if (centreWhenShown_) {
        frame_->Centre();
    }
    if (maximizeWhenShown_) {
        placed_->Release();
        placed_->RestoreFirstTo(frame_->GetRect());
    } else {
        placed_->KeepAt(frame_->GetPosition());
    }
    if (fixedSize_ && maximizeWhenShown_) {
        frame_->m_gdkFunc = kFunctionMoveResizeMaximize;
    } else if (fixedSize_) {
        frame_->SetSizeHints(frame_->GetSize(), frame_->GetSize());
    } else {
        const wxSize size = frame_->GetSize();
        frame_->SetMinSize(
            wxSize(std::min(kReaderMinimumWidth, size.x), std::min(kReaderMinimumHeight, size.y)));
    }
    frame_->Show();
    if (maximizeWhenShown_) {
        frame_->Maximize(true);
    }
    GiveThePageTheKeyboard();
}

void MainWindow::SetToolbarVisible(bool visible) {
    toolbar_->Show(visible);
    frame_->Layout();
}

bool MainWindow::ToolbarVisible() const {
    return toolbar_->IsShown();
}

void MainWindow::SetFullScreen(bool on) {
    if (on == frame_->IsFullScreen()) {
        return;
    }
    // A window of fixed size may not grow to the screen: its size limits wait outside.
    if (on) {
        limitsBeforeFullScreen_ = {frame_->GetMinSize(), frame_->GetMaxSize()};
        frame_->SetSizeHints(wxDefaultSize, wxDefaultSize);
    }
    frame_->ShowFullScreen(on, wxFULLSCREEN_ALL);
    if (!on) {
        frame_->SetSizeHints(limitsBeforeFullScreen_.first, limitsBeforeFullScreen_.second);
    }
    InstallShortcuts(on);
    GiveThePageTheKeyboard();
}

void MainWindow::SetButtonVisible(ui::ToolbarButton button, bool visible) {
    buttons_.at(button)->Show(visible);
}

void MainWindow::SetButtonCaption(ui::ToolbarButton button, const std::string& caption) {
    buttons_.at(button)->SetLabel(ToWx(caption));
    buttons_.at(button)->SetToolTip(ButtonTip(button, ToWx(caption)));
    buttons_.at(button)->SetSize(kButtonWidth, kButtonHeight);
}

void MainWindow::SetButtonEnabled(ui::ToolbarButton button, bool enabled) {
    buttons_.at(button)->Enable(enabled);
}

void MainWindow::LoadButtonPicture(ui::ToolbarButton button, ui::ButtonLook look,
                                   const std::string& bmpPath) {
    const wxBitmap picture = ButtonPictureFromFile(bmpPath);
    if (look == ui::ButtonLook::Focused) {
        buttons_.at(button)->SetFocusedPicture(picture);
    } else {
        buttons_.at(button)->SetNormalPicture(picture);
    }
}

void MainWindow::SetMenuItemCaption(ui::MenuItem item, const std::string& caption) {
    menu_->SetLabel(menuIds_.at(item), MenuLabel(item, ToWx(caption)));
}

void MainWindow::SetMenuItemEnabled(ui::MenuItem item, bool enabled) {
    menu_->Enable(menuIds_.at(item), enabled);
}

void MainWindow::SetCaption(const std::string& caption) {
    frame_->SetTitle(ToWx(caption));
}

void MainWindow::SetSizeableBorder(bool sizeable) {
    if (sizeable) {
        return; // the designed border
    }
    frame_->SetWindowStyleFlag(wxCAPTION | wxBORDER_SIMPLE);
    // The style alone does not reach the window manager on this toolkit once the frame exists;
    // these hints are handed to it when the window is first shown.
    frame_->m_gdkDecor = kDecorBorderAndTitle;
    frame_->m_gdkFunc = kFunctionMoveOnly;
    fixedSize_ = true;
}

int MainWindow::ScreenWidth() {
    return wxDisplay(0u).GetGeometry().GetWidth();
}

ui::ScreenArea MainWindow::WorkArea() {
    const wxRect area = wxDisplay(0u).GetClientArea();
    return {area.x, area.y, area.width, area.height};
}

std::vector<ui::ScreenArea> MainWindow::OtherViewerWindows() {
    // This window is not shown yet, so it is none of them.
    return wx::OtherViewerWindows();
}

void MainWindow::Maximize() {
    maximizeWhenShown_ = true;
}

void MainWindow::SetBounds(int left, int top, int width, int height) {
    centreWhenShown_ = false;
    frame_->SetSize(left, top, width, height);
}

void MainWindow::SetSizeCentred(int width, int height) {
    frame_->SetSize(width, height);
    centreWhenShown_ = true;
}

void MainWindow::ShowLogoPicture(const std::string& path) {
    logo_->ShowPictureFile(path);
}

void MainWindow::SetShownAtStart(bool shown) {
    shownAtStart_ = shown;
}

void MainWindow::RequestTermination() {
    terminationRequested_ = true;
    frame_->CallAfter([this] { TakeTerminationRequest(); });
}

void MainWindow::OpenBookWindow(const std::string& bookFile) {
    // The program running now is the viewer the reader trusts; started again on the book file, it
    // reads the book from it and never runs it.
    try {
        support::StartDetachedProcess("/proc/self/exe", {archive::ProgramOwnPath(), bookFile});
    } catch (const support::IoError& error) {
        throw support::IoError(
            "Cannot open the book " + bookFile + " in a window of its own.\n" + error.what(), error.Error());
    }
}

void MainWindow::KeepResponsive() {
    // Often enough for smooth repaints, rarely enough to cost nothing measurable.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastBreath_ < std::chrono::milliseconds(40)) {
        return;
    }
    lastBreath_ = now;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr) {
        return;
    }
    // The reader's clicks and keys must not reach the windows in the middle of the work. They are
    // not held back by the yield itself: the page view decides its frames' navigations in any
    // turn of the loop, and a page password asked there opens a box whose own loop would then
    // never get a key or a click. A grab on a widget that is never shown takes them instead; a
    // box opened meanwhile grabs on top of it and takes its own.
    const bool outermost = busyYields_++ == 0;
    if (outermost) {
        gtk_grab_add(inputCatcher_);
    }
    struct Release {
        MainWindow& window;
        bool outermost;
        ~Release() {
            --window.busyYields_;
            if (outermost) {
                gtk_grab_remove(window.inputCatcher_);
            }
        }
    } release{*this, outermost};
    loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

void MainWindow::TakeTerminationRequest() {
    // A handler still running (perhaps inside a modal box) goes on to its end first; the guard
    // calls again once it has returned. Before the main loop runs (a box of the start-up is
    // open) there is no loop to end yet: the start-up's end takes the request (ShowAtStart).
    if (!terminationRequested_ || guard_.InHandler() || ending_ || !wxApp::IsMainLoopRunning()) {
        return;
    }
    ending_ = true;
    frame_->Hide();
    wxTheApp->ExitMainLoop();
}

void MainWindow::OnClose(wxCloseEvent& event) {
    // The windows stay until the logic's shutdown has run (it may still need them); closing
    // the window is a termination request like Exit.
    if (event.CanVeto()) {
        event.Veto();
    }
    RequestTermination();
}

void MainWindow::Destroy() {
    placed_.reset();
    frame_->Destroy();
}

} // namespace vellumark::wx
