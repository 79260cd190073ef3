#pragma once

namespace vellumark::app {

// The page's zoom in percent. Zooming in and out steps along a fixed ladder of the sizes
// readers know from other viewers, so a few steps out and back in land on 100% again. The zoom
// belongs to the session: it holds for every page shown until the viewer ends.
class ZoomLadder {
public:
    static constexpr int kActualSize = 100;

    int Percent() const { return percent_; }
    // The next step up (or down); at the top (or bottom) of the ladder the zoom stays.
    int ZoomIn();
    int ZoomOut();
    int ActualSize();

private:
    int percent_ = kActualSize;
};

} // namespace vellumark::app
