#include "app/window_layout.h"

#include "app/builtin_assets.h"
#include "app/path_checks.h"

namespace vellumark::app {

void ApplyWindowSize(std::int32_t width, std::int32_t height, ui::MainWindowView& window) {
    if (width == 1) {
        window.Maximize();
        return;
    }
    if (width != 2) {
        window.SetSizeCentred(width, height);
        return;
    }
    // Two thirds of the common screens, rounded down.
    switch (window.ScreenWidth()) {
    case 640:
        window.SetSizeCentred(426, 320);
        break;
    case 800:
        window.SetSizeCentred(533, 400);
        break;
    case 1024:
        window.SetSizeCentred(682, 512);
        break;
    default:
        window.SetBounds(140, 80, 800, 600);
        break;
    }
}

void ShowLogo(const std::string& logoName, const std::string& tempFolder, ui::MainWindowView& window) {
    if (IsExistingFile(logoName)) {
        window.ShowLogoPicture(logoName);
        return;
    }
    // The name has no folder part, so the picture always lands inside the private folder.
    const std::string path = tempFolder + logoName;
    WriteBuiltinLogo(path);
    window.ShowLogoPicture(path);
}

} // namespace vellumark::app
