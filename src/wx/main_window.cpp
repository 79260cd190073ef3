#include "main_window.h"

#include "app/builtin_assets.h"
#include "app/tform1.h"
#include "text_convert.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <array>
#include <chrono>
#include <optional>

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

struct ButtonDesign {
    ui::ToolbarButton button;
    int left;
    const char* caption;
    const char* keys; // shown in the tooltip beside the caption; empty: none
    void (app::TForm1::*click)();
};

constexpr std::array<ButtonDesign, 6> kButtons{{
    {ui::ToolbarButton::Back, 8, "Back", "Alt+Left, Ctrl+B", &app::TForm1::ExplorerButton1Click},
    {ui::ToolbarButton::Forward, 60, "Forward", "Alt+Right, Ctrl+F", &app::TForm1::ExplorerButton2Click},
    {ui::ToolbarButton::Open, 112, "Open", "Ctrl+O", &app::TForm1::ExplorerButton3Click},
    {ui::ToolbarButton::Home, 164, "Home", "Ctrl+H", &app::TForm1::ExplorerButton4Click},
    {ui::ToolbarButton::Search, 216, "Search", "", &app::TForm1::ExplorerButton5Click},
    {ui::ToolbarButton::Exit, 268, "Exit", "", &app::TForm1::ExplorerButton7Click},
}};

const ButtonDesign& DesignOf(ui::ToolbarButton button) {
    for (const auto& design : kButtons) {
        if (design.button == button) {
            return design;
        }
    }
    return kButtons[0];
}

wxString ButtonTip(const ButtonDesign& design, const wxString& caption) {
    return *design.keys ? caption + " (" + design.keys + ")" : caption;
}

struct MenuDesign {
    ui::MenuItem item;
    const char* caption;
    const char* shortcut; // empty: none
    char key;
    bool separatorAfter;
    void (app::TForm1::*click)();
};

constexpr std::array<MenuDesign, 14> kMenu{{
    {ui::MenuItem::Back1, "Back", "Ctrl+B", 'B', false, &app::TForm1::Back1Click},
    {ui::MenuItem::Forward1, "Forward", "Ctrl+F", 'F', false, &app::TForm1::Forward1Click},
    {ui::MenuItem::Open1, "Open", "Ctrl+O", 'O', false, &app::TForm1::Open1Click},
    {ui::MenuItem::Home1, "Home", "Ctrl+H", 'H', false, &app::TForm1::Home1Click},
    {ui::MenuItem::Search1, "Search", "", 0, false, &app::TForm1::Search1Click},
    {ui::MenuItem::Print1, "Print", "Ctrl+P", 'P', true, &app::TForm1::Print1Click},
    {ui::MenuItem::SelectAll1, "Select All", "Ctrl+A", 'A', false, &app::TForm1::SelectAll1Click},
    {ui::MenuItem::CopytoClipboard1, "Copy to Clipboard", "Ctrl+C", 'C', true,
     &app::TForm1::CopytoClipboard1Click},
    {ui::MenuItem::StopSound1, "Stop Sound", "Ctrl+S", 'S', true, &app::TForm1::StopSound1Click},
    {ui::MenuItem::ZoomIn1, "Zoom In", "Ctrl++", 0, false, &app::TForm1::ZoomIn1Click},
    {ui::MenuItem::ZoomOut1, "Zoom Out", "Ctrl+-", 0, false, &app::TForm1::ZoomOut1Click},
    {ui::MenuItem::ActualSize1, "Actual Size", "Ctrl+0", '0', true, &app::TForm1::ActualSize1Click},
    {ui::MenuItem::About1, "About", "", 0, false, &app::TForm1::About1Click},
    {ui::MenuItem::Exit1, "Exit", "", 0, false, &app::TForm1::Exit1Click},
}};

const MenuDesign& DesignOf(ui::MenuItem item) {
    for (const auto& design : kMenu) {
        if (design.item == item) {
            return design;
        }
    }
    return kMenu[0];
}

wxString MenuLabel(const MenuDesign& design, const wxString& caption) {
    return *design.shortcut ? caption + "\t" + design.shortcut : caption;
}

// Keys the desktop's other programs have taught readers, beside the menu's own. A key that
// stands for a menu item does what the item does, and nothing while the item is disabled.
struct KeyDesign {
    int modifiers;
    int key;
    std::optional<ui::MenuItem> item;
    void (app::TForm1::*command)(); // nullptr: the item's own command
};

constexpr std::array<KeyDesign, 12> kMoreKeys{{
    {wxACCEL_ALT, WXK_LEFT, ui::MenuItem::Back1, nullptr},
    {wxACCEL_ALT, WXK_RIGHT, ui::MenuItem::Forward1, nullptr},
    {wxACCEL_NORMAL, WXK_F5, std::nullopt, &app::TForm1::ReloadPage},
    {wxACCEL_NORMAL, WXK_F3, ui::MenuItem::Search1, &app::TForm1::RepeatFind},
    // Plus is a shifted key on most keyboards, so with or without Shift, and the key beside it.
    {wxACCEL_CTRL, '+', ui::MenuItem::ZoomIn1, nullptr},
    {wxACCEL_CTRL | wxACCEL_SHIFT, '+', ui::MenuItem::ZoomIn1, nullptr},
    {wxACCEL_CTRL, '=', ui::MenuItem::ZoomIn1, nullptr},
    {wxACCEL_CTRL | wxACCEL_SHIFT, '=', ui::MenuItem::ZoomIn1, nullptr},
    {wxACCEL_CTRL, WXK_NUMPAD_ADD, ui::MenuItem::ZoomIn1, nullptr},
    {wxACCEL_CTRL, '-', ui::MenuItem::ZoomOut1, nullptr},
    {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, ui::MenuItem::ZoomOut1, nullptr},
    {wxACCEL_CTRL, WXK_NUMPAD0, ui::MenuItem::ActualSize1, nullptr},
}};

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
    BuildToolbar();
    browser_ = std::make_unique<WebViewBrowser>(frame_, guard_);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(toolbar_, 0, wxEXPAND);
    column->Add(browser_->View(), 1, wxEXPAND);
    frame_->SetSizer(column);
    BuildMenu();
    frame_->Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
    placed_ = std::make_unique<PlacedWindow>(frame_);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildToolbar() {
    toolbar_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxSize(kDesignedWidth, kToolbarHeight));
    toolbar_->SetMinSize(wxSize(-1, kToolbarHeight));
    for (const auto& design : kButtons) {
        auto* button = new ToolbarButton(toolbar_, wxPoint(design.left, kButtonTop),
                                         wxSize(kButtonWidth, kButtonHeight), design.caption);
        button->SetNormalPicture(
            ButtonPictureFromBytes(app::BuiltinButtonPicture(design.button, ui::ButtonLook::Normal)));
        button->SetFocusedPicture(
            ButtonPictureFromBytes(app::BuiltinButtonPicture(design.button, ui::ButtonLook::Focused)));
        button->Bind(wxEVT_BUTTON, [this, click = design.click](wxCommandEvent&) {
            if (form_ != nullptr) {
                RunCommand([&] { (form_->*click)(); });
            }
        });
        button->SetToolTip(ButtonTip(design, design.caption));
        buttons_[design.button] = button;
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
    std::vector<wxAcceleratorEntry> shortcuts;
    for (const auto& design : kMenu) {
        const int id = wxWindow::NewControlId();
        menuIds_[design.item] = id;
        menu_->Append(id, MenuLabel(design, design.caption));
        if (design.separatorAfter) {
            menu_->AppendSeparator();
        }
        if (design.key != 0) {
            shortcuts.emplace_back(wxACCEL_CTRL, design.key, id);
        }
        frame_->Bind(
            wxEVT_MENU, [this, item = design.item](wxCommandEvent&) { RunMenuCommand(item); }, id);
    }
    for (const auto& key : kMoreKeys) {
        const int id = wxWindow::NewControlId();
        shortcuts.emplace_back(key.modifiers, key.key, id);
        frame_->Bind(
            wxEVT_MENU,
            [this, &key](wxCommandEvent&) {
                if (form_ == nullptr || (key.item && !menu_->IsEnabled(menuIds_.at(*key.item)))) {
                    return;
                }
                const auto command = key.command != nullptr ? key.command : DesignOf(*key.item).click;
                RunCommand([&] { (form_->*command)(); });
            },
            id);
    }
    // The shortcut keys work wherever the menu is attached: the page area and the rest of the
    // main window.
    frame_->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(shortcuts.size()), shortcuts.data()));
}

void MainWindow::RunMenuCommand(ui::MenuItem item) {
    // A shortcut key reaches here even when its item is disabled; a disabled item does nothing.
    if (form_ == nullptr || !menu_->IsEnabled(menuIds_.at(item))) {
        return;
    }
    RunCommand([&] { (form_->*DesignOf(item).click)(); });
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
        if (!ending_ && frame_->IsShown()) {
            browser_->TakeKeyboard();
        }
    });
}

void MainWindow::BringForward() {
    if (ending_ || !frame_->IsShown()) {
        return;
    }
    frame_->Raise();
    GiveThePageTheKeyboard();
}

void MainWindow::Attach(app::TForm1& form) {
    form_ = &form;
    browser_->Attach(form, *this);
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

void MainWindow::SetButtonVisible(ui::ToolbarButton button, bool visible) {
    buttons_.at(button)->Show(visible);
}

void MainWindow::SetButtonCaption(ui::ToolbarButton button, const std::string& caption) {
    buttons_.at(button)->SetLabel(ToWx(caption));
    buttons_.at(button)->SetToolTip(ButtonTip(DesignOf(button), ToWx(caption)));
    buttons_.at(button)->SetSize(kButtonWidth, kButtonHeight);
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
    menu_->SetLabel(menuIds_.at(item), MenuLabel(DesignOf(item), ToWx(caption)));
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

void MainWindow::KeepResponsive() {
    // Often enough for smooth repaints, rarely enough to cost nothing measurable.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastBreath_ < std::chrono::milliseconds(40)) {
        return;
    }
    lastBreath_ = now;
    // Only the window's own events: the reader's clicks and keys wait until the work is done.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
    }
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
