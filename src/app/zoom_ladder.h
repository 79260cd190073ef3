#pragma once

namespace vellumark::app {

// The page's zoom in percent. Zooming in and out steps along a fixed ladder of the sizes
// readers know from other viewers, so a few steps out and back in land on 100% again. The zoom
// holds for every page shown; the book's next run starts from it (app/book_zoom.h).
class ZoomLadder {
public:
    static constexpr int kActualSize = 100;

    int Percent() const { return percent_; }
    // The next step up (or down); at the top (or bottom) of the ladder the zoom stays.
    int ZoomIn();
    int ZoomOut();
    int ActualSize();
    // Starts from `percent` when it is a step of the ladder; otherwise the zoom stays.
    void StartAt(int percent);
    static bool IsStep(int percent);

private:
    int percent_ = kActualSize;
};

} // namespace vellumark::app
