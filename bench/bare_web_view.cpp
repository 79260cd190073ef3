// The reference the viewer's first page is measured against: a program that opens one window
// filling the screen, with nothing in it but the toolkit's web view, and loads one page.
//
//   bare_web_view FILE [WIDTHxHEIGHT]
//
// Without a size the window takes the screen's work area, as a maximized viewer does.
// When the page's load has finished it writes "bare-timing page loaded <milliseconds>" to
// stderr (monotonic clock, as the viewer's own start-up marks) and keeps the window open until
// it is ended by a signal.
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <cstdio>
#include <ctime>

namespace {

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

class BareApp : public wxApp {
public:
    bool OnInit() override {
        int width = 0;
        int height = 0;
        if ((argc != 2 && argc != 3) ||
            (argc == 3 && std::sscanf(argv[2].utf8_str(), "%dx%d", &width, &height) != 2)) {
            std::fputs("usage: bare_web_view FILE [WIDTHxHEIGHT]\n", stderr);
            return false;
        }
        const wxString page = wxFileName::FileNameToURL(wxFileName(argv[1]));
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare web view");
        auto* view = wxWebView::New(frame, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize,
                                    wxWebViewBackendWebKit);
        if (view == nullptr) {
            std::fputs("the web view could not be made\n", stderr);
            return false;
        }
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(view, 1, wxEXPAND);
        frame->SetSizer(column);
        view->Bind(wxEVT_WEBVIEW_LOADED, [page](wxWebViewEvent& event) {
            // The view's own blank start page does not count.
            if (event.GetURL().StartsWith("file:")) {
                std::fprintf(stderr, "bare-timing page loaded %.3f\n", Now());
                std::fflush(stderr);
            }
        });
        if (width > 0 && height > 0) {
            frame->SetSize(width, height);
        } else {
            frame->SetSize(wxDisplay(0u).GetClientArea());
        }
        frame->Show();
        view->LoadURL(page);
        return true;
    }
};

} // namespace

// The application object is made here rather than by the toolkit's macro, which would also define
// an accessor nothing here uses.
int main(int argc, char** argv) {
    wxApp::SetInstance(new BareApp);
    return wxEntry(argc, argv);
}
