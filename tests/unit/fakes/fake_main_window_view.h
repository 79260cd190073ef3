/*
 * Stands in for the main window. It starts in the designed window's state: every toolbar button
 * and listed menu item is enabled with its caption, each button is also visible, and the window
 * has default bounds, caption and screen sizes. It records each change the logic makes in public
 * fields. A test presets the screen values, the other viewer windows and the pictures that fail to
 * load, then reads back what was set.
 */
#pragma once

#include "ui/main_window_view.h"

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::testing {

// Keeps the window's state as the designed window starts, and records what the logic changed.
class FakeMainWindowView : public ui::MainWindowView {
public:
    // The designed window's bounds; SetBounds and SetSizeCentred change them.
    struct Bounds {
        int left = 188, top = 147, width = 772, height = 546;
        // Defaulted equality lets a test compare all four values in one check.
        bool operator==(const Bounds&) const = default;
    };

    // Fills the maps so that a button or item the logic never touches still reads as shown and
    // enabled, rather than as missing.
    FakeMainWindowView() {
        using B = ui::ToolbarButton;
        const std::pair<B, const char*> buttons[] = {{B::Back, "Back"},     {B::Forward, "Forward"},
                                                     {B::Open, "Open"},     {B::Home, "Home"},
                                                     {B::Search, "Search"}, {B::Exit, "Exit"}};
        for (const auto& [b, caption] : buttons) {
            buttonVisible[b] = true;
            buttonEnabled[b] = true;
            buttonCaption[b] = caption;
        }
        using M = ui::MenuItem;
        const std::pair<M, const char*> items[] = {{M::Back1, "Back"},
                                                   {M::Forward1, "Forward"},
                                                   {M::Open1, "Open"},
                                                   {M::Home1, "Home"},
                                                   {M::Search1, "Search"},
                                                   {M::Print1, "Print"},
                                                   {M::SelectAll1, "Select All"},
                                                   {M::CopytoClipboard1, "Copy to Clipboard"},
                                                   {M::StopSound1, "Stop Sound"},
                                                   {M::About1, "About"},
                                                   {M::Exit1, "Exit"}};
        for (const auto& [m, caption] : items) {
            menuEnabled[m] = true;
            menuCaption[m] = caption;
        }
    }

    void SetToolbarVisible(bool visible) override { toolbarVisible = visible; }
    bool ToolbarVisible() const override { return toolbarVisible; }
    void SetFullScreen(bool on) override { fullScreen = on; }
    void SetButtonVisible(ui::ToolbarButton button, bool visible) override {
        buttonVisible[button] = visible;
    }
    void SetButtonCaption(ui::ToolbarButton button, const std::string& caption) override {
        buttonCaption[button] = caption;
    }
    void SetButtonEnabled(ui::ToolbarButton button, bool enabled) override {
        buttonEnabled[button] = enabled;
    }
    void LoadButtonPicture(ui::ToolbarButton button, ui::ButtonLook look,
                           const std::string& bmpPath) override {
        // A path listed in `unreadablePictures` makes the load throw before anything is recorded,
        // so `pictures` holds only the loads that succeeded.
        if (unreadablePictures.count(bmpPath))
            throw std::runtime_error("Not a readable bitmap: " + bmpPath);
        pictures.push_back({button, look, bmpPath});
    }
    void SetMenuItemCaption(ui::MenuItem item, const std::string& caption) override {
        menuCaption[item] = caption;
    }
    void SetMenuItemEnabled(ui::MenuItem item, bool enabled) override { menuEnabled[item] = enabled; }
    void SetCaption(const std::string& text) override { caption = text; }
    void SetSizeableBorder(bool sizeable) override { sizeableBorder = sizeable; }
    // ScreenWidth, WorkArea and OtherViewerWindows only return what the test stored in the fields
    // below.
    int ScreenWidth() override { return screenWidth; }
    ui::ScreenArea WorkArea() override { return workArea; }
    std::vector<ui::ScreenArea> OtherViewerWindows() override { return otherViewers; }
    void Maximize() override { maximized = true; }
    // Setting exact bounds clears `centred`, so a later placement overrides an earlier centring.
    void SetBounds(int left, int top, int width, int height) override {
        bounds = {left, top, width, height};
        centred = false;
    }
    // Only the size changes. `left` and `top` keep their last values, and `centred` records that
    // the window is to be centred.
    void SetSizeCentred(int width, int height) override {
        bounds.width = width;
        bounds.height = height;
        centred = true;
    }
    void ShowLogoPicture(const std::string& path) override { logoPaths.push_back(path); }
    void SetShownAtStart(bool shown) override { shownAtStart = shown; }
    // Counts the requests instead of ending anything, so a test can check that exactly one was
    // made.
    void RequestTermination() override { ++terminationRequests; }
    void OpenBookWindow(const std::string& bookFile) override { bookWindows.push_back(bookFile); }

    struct Picture {
        ui::ToolbarButton button;
        ui::ButtonLook look;
        std::string path;
    };

    bool toolbarVisible = true;
    bool fullScreen = false;
    std::map<ui::ToolbarButton, bool> buttonVisible;
    std::map<ui::ToolbarButton, bool> buttonEnabled;
    std::map<ui::ToolbarButton, std::string> buttonCaption;
    std::vector<Picture> pictures;
    std::set<std::string> unreadablePictures;
    std::map<ui::MenuItem, bool> menuEnabled;
    std::map<ui::MenuItem, std::string> menuCaption;
    // The caption the window starts with, for checking whether the logic changed it.
    std::string caption = "Vellumark";
    bool sizeableBorder = true;
    int screenWidth = 1280;
    // A 1280 by 1024 work area at the origin, matching `screenWidth`.
    ui::ScreenArea workArea{0, 0, 1280, 1024};
    std::vector<ui::ScreenArea> otherViewers;
    bool maximized = false;
    Bounds bounds;
    bool centred = false;
    std::vector<std::string> logoPaths;
    bool shownAtStart = true;
    int terminationRequests = 0;
    std::vector<std::string> bookWindows;
};

} // namespace vellumark::testing
