#pragma once

#include "find_bar.h"
#include "handler_guard.h"
#include "logo_view.h"
#include "placed_window.h"
#include "toolbar_button.h"
#include "ui/main_window_view.h"
#include "web_view_browser.h"

#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct _GtkWidget;
using GtkWidget = _GtkWidget;

namespace vellumark::app {
class TForm1;
}

namespace vellumark::wx {

// The main window: toolbar (six buttons and the logo), the page area, and the page area's
// context menu. It carries out what the logic asks and forwards the reader's commands to it.
class MainWindow : public ui::MainWindowView, private PageInput {
public:
    explicit MainWindow(HandlerGuard& guard);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    wxFrame* Frame() const { return frame_; }
    WebViewBrowser& Browser() { return *browser_; }
    ui::FindBarView& FindBarView() { return *findBar_; }

    // From now on the buttons, menu items, page events and dropped files reach `form`.
    void Attach(app::TForm1& form);
    // The child windows that take dropped files for the main window, the page view included (a
    // drop there must not be taken by the view itself).
    std::vector<wxWindow*> DropAreas() const;
    // Shows the window as start-up left it (unless start-up switched that off); when the viewer
    // was asked to end meanwhile, it stays hidden and the request is taken once the loop runs.
    void ShowAtStart();
    // Takes a pending termination request once no handler is running any more.
    void TakeTerminationRequest();
    // Destroys the window (after the logic's shutdown has run).
    void Destroy();
    // Brings the window forward, restored when minimised, with the keyboard in the page (a file
    // handed over from another start is shown to a reader who is looking at that start, not at
    // this window; a reader who starts the book again is looking for this window).
    void BringForward();

    void SetToolbarVisible(bool visible) override;
    bool ToolbarVisible() const override;
    void SetFullScreen(bool on) override;
    void SetButtonVisible(ui::ToolbarButton button, bool visible) override;
    void SetButtonCaption(ui::ToolbarButton button, const std::string& caption) override;
    void SetButtonEnabled(ui::ToolbarButton button, bool enabled) override;
    void LoadButtonPicture(ui::ToolbarButton button, ui::ButtonLook look,
                           const std::string& bmpPath) override;
    void SetMenuItemCaption(ui::MenuItem item, const std::string& caption) override;
    void SetMenuItemEnabled(ui::MenuItem item, bool enabled) override;
    void SetCaption(const std::string& caption) override;
    void SetSizeableBorder(bool sizeable) override;
    int ScreenWidth() override;
    ui::ScreenArea WorkArea() override;
    std::vector<ui::ScreenArea> OtherViewerWindows() override;
    void Maximize() override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetSizeCentred(int width, int height) override;
    void ShowLogoPicture(const std::string& path) override;
    void SetShownAtStart(bool shown) override;
    void RequestTermination() override;
    void OpenBookWindow(const std::string& bookFile) override;
    void KeepResponsive() override;

private:
    void ContextMenuRequested() override;
    void GestureMade(PageGesture gesture) override;
    void FindKeyPressed() override;
    void BuildToolbar();
    void BuildMenu();
    void InstallShortcuts(bool fullScreen);
    void LayOutToolbar();
    void PaintToolbarBevel();
    void RunMenuCommand(ui::MenuItem item);
    // Runs a command of the reader's and hands the keyboard back to the page afterwards.
    void RunCommand(const std::function<void()>& command);
    void GiveThePageTheKeyboard();
    void OnClose(wxCloseEvent& event);

    HandlerGuard& guard_;
    wxFrame* frame_;
    wxPanel* toolbar_ = nullptr;
    LogoView* logo_ = nullptr;
    std::map<ui::ToolbarButton, ToolbarButton*> buttons_;
    std::unique_ptr<WebViewBrowser> browser_;
    std::unique_ptr<FindBar> findBar_;
    std::unique_ptr<PlacedWindow> placed_;
    std::unique_ptr<wxMenu> menu_;
    std::map<ui::MenuItem, int> menuIds_;
    std::vector<wxAcceleratorEntry> shortcuts_;
    std::vector<wxAcceleratorEntry> fullScreenShortcuts_;
    std::pair<wxSize, wxSize> limitsBeforeFullScreen_;
    app::TForm1* form_ = nullptr;

    bool shownAtStart_ = true;
    bool centreWhenShown_ = false;
    bool maximizeWhenShown_ = false;
    bool fixedSize_ = false;
    bool terminationRequested_ = false;
    std::chrono::steady_clock::time_point lastBreath_{};
    // Takes the reader's input while long work lets the loop turn (see KeepResponsive); never shown.
    GtkWidget* inputCatcher_ = nullptr;
    int busyYields_ = 0;
    bool ending_ = false;
};

} // namespace vellumark::wx
