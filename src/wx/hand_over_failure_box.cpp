#include "hand_over_failure_box.h"

#include "message_box_dialog.h"
#include "open_dialogs.h"
#include "termination_signals.h"

#include <wx/app.h>

#include <iostream>

namespace vellumark::wx {
namespace {

// Only the toolkit and one box: this start has no window, no book and no private folder.
class HandOverFailureApp : public wxApp {
public:
    HandOverFailureApp(std::string text, bool& shown) : text_(std::move(text)), shown_(shown) {}

    bool OnInit() override {
        SetAppName("vellumark");
        SetAppDisplayName("Vellumark");
        TerminationSignals signals([](int) { EndOpenDialogs(); });
        MessageBoxDialog boxes([] { return nullptr; });
        boxes.ShowMessage(text_, "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
        shown_ = true;
        return false; // nothing more to run
    }

private:
    std::string text_;
    bool& shown_;
};

} // namespace

int ReportHandOverFailure(int argc, char** argv, const std::string& text) {
    bool shown = false;
    wxApp::SetInstance(new HandOverFailureApp(text, shown));
    wxEntry(argc, argv);
    if (!shown) {
        std::cerr << text << '\n';
    }
    return 1;
}

} // namespace vellumark::wx
