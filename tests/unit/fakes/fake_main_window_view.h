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
    struct Bounds {
        int left = 188, top = 147, width = 772, height = 546;
        bool operator==(const Bounds&) const = default;
    };

    FakeMainWindowView() {
        const char* buttonCaptions[] = {"Back", "Forward", "Open", "Home", "Search", "Exit"};
        for (int i = 0; i < 6; ++i) {
            auto b = static_cast<ui::ToolbarButton>(i);
            buttonVisible[b] = true;
            buttonCaption[b] = buttonCaptions[i];
        }
        const char* menuCaptions[] = {"Back",       "Forward", "Open",       "Home",
                                      "Search",     "Print",   "Select All", "Copy to Clipboard",
                                      "Stop Sound", "About",   "Exit"};
        for (int i = 0; i < 11; ++i) {
            auto m = static_cast<ui::MenuItem>(i);
            menuEnabled[m] = true;
            menuCaption[m] = menuCaptions[i];
        }
    }

    void SetToolbarVisible(bool visible) override { toolbarVisible = visible; }
    void SetButtonVisible(ui::ToolbarButton button, bool visible) override {
        buttonVisible[button] = visible;
    }
    void SetButtonCaption(ui::ToolbarButton button, const std::string& caption) override {
        buttonCaption[button] = caption;
    }
    void LoadButtonPicture(ui::ToolbarButton button, ui::ButtonLook look,
                           const std::string& bmpPath) override {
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
    int ScreenWidth() override { return screenWidth; }
    ui::ScreenArea WorkArea() override { return workArea; }
    void Maximize() override { maximized = true; }
    void SetBounds(int left, int top, int width, int height) override {
        bounds = {left, top, width, height};
        centred = false;
    }
    void SetSizeCentred(int width, int height) override {
        bounds.width = width;
        bounds.height = height;
        centred = true;
    }
    void ShowLogoPicture(const std::string& path) override { logoPaths.push_back(path); }
    void SetShownAtStart(bool shown) override { shownAtStart = shown; }
    void RequestTermination() override { ++terminationRequests; }

    struct Picture {
        ui::ToolbarButton button;
        ui::ButtonLook look;
        std::string path;
    };

    bool toolbarVisible = true;
    std::map<ui::ToolbarButton, bool> buttonVisible;
    std::map<ui::ToolbarButton, std::string> buttonCaption;
    std::vector<Picture> pictures;
    std::set<std::string> unreadablePictures;
    std::map<ui::MenuItem, bool> menuEnabled;
    std::map<ui::MenuItem, std::string> menuCaption;
    std::string caption = "Vellumark";
    bool sizeableBorder = true;
    int screenWidth = 1280;
    ui::ScreenArea workArea{0, 0, 1280, 1024};
    bool maximized = false;
    Bounds bounds;
    bool centred = false;
    std::vector<std::string> logoPaths;
    bool shownAtStart = true;
    int terminationRequests = 0;
};

} // namespace vellumark::testing
