#include "viewer_app.h"

#include "protect/page_password.h"
#include "startup_timing.h"
#include "support/home_folder.h"
#include "support/private_folder.h"

#include <wx/image.h>
#include <wx/msgdlg.h>

#include <csignal>
#include <cstdlib>
#include <exception>

namespace vellumark::wx {

ViewerApp::ViewerApp(std::vector<std::string> arguments, std::unique_ptr<instance::ViewerInstance> instance)
    : arguments_(std::move(arguments)), instance_(std::move(instance)),
      boxes_([this] { return DialogParent(); }), inputs_([this] { return DialogParent(); }),
      dialogs_([this] { return DialogParent(); }), guard_(boxes_) {}

wxWindow* ViewerApp::DialogParent() const {
    // Boxes raised during start-up stand on their own, without the hidden main window.
    return window_ && window_->Frame()->IsShown() ? window_->Frame() : nullptr;
}

void ViewerApp::ShowStartupFailure(const std::string& text) {
    boxes_.ShowMessage(text, "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
}

void ViewerApp::OnTerminationSignal(int signal) {
    // A logout or a kill ends the viewer like Exit, so the private folder is removed.
    auto* app = static_cast<ViewerApp*>(wxTheApp);
    if (!app->window_) {
        app->ExitMainLoop();
        return;
    }
    if (!app->guard_.InHandler()) {
        app->window_->RequestTermination();
        return;
    }
    // A dialog is open (perhaps a native one that cannot be closed from here) and the request
    // would wait for the reader. The session is ending: put the pages back, remove what start-up
    // wrote, and end now.
    try {
        app->form_->FormDestroy();
    } catch (const std::exception&) {
        // Nobody is left to read an error box; the process ends either way.
    }
    std::_Exit(128 + signal);
}

bool ViewerApp::OnInit() {
    SetAppName("vellumark");
    SetAppDisplayName("Vellumark");
    StartupTiming::Mark("toolkit ready");
    wxInitAllImageHandlers();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SetSignalHandler(signal, &ViewerApp::OnTerminationSignal);
    }

    try {
        state_.TempFolder = support::MakePrivateTempFolder();
        state_.PagePasswordFolder = protect::DefaultPagePasswordFolder();
        state_.HomeFolder = support::HomeFolder();
        if (state_.HomeFolder.back() != '/') {
            state_.HomeFolder += '/';
        }
        state_.Arguments = arguments_;
        window_ = std::make_unique<MainWindow>(guard_);
    } catch (const std::exception& error) {
        ShowStartupFailure(error.what());
        if (!state_.TempFolder.empty()) {
            support::RemovePrivateFolder(state_.TempFolder);
        }
        return false;
    }
    StartupTiming::Mark("window made");
    SetTopWindow(window_->Frame());

    searchWindow_ = std::make_unique<SearchDialogWindow>(window_->Frame(), guard_);
    search_ = std::make_unique<search::TForm2>(*searchWindow_, boxes_, window_->Browser(),
                                               state_.Extraction.ExtractedFileList);
    searchWindow_->Attach(*search_);

    if (!instance_->Problem().empty()) {
        ShowStartupFailure(instance_->Problem());
    }

    const app::TForm1Services services{*window_, window_->Browser(), boxes_, inputs_, dialogs_, *search_};
    form_ = std::make_unique<app::TForm1>(state_, services);
    window_->Attach(*form_);
    handOverWatch_ = std::make_unique<HandOverWatch>(
        *instance_, guard_, [this](const std::string& name) { form_->OpenHandedOverFile(name); });
    dropRouting_ = std::make_unique<DropRouting>(
        window_->Frame(), window_->DropAreas(), guard_,
        [this](const std::vector<std::string>& files) { form_->mdDropFiles1FilesDroped(files); });
    guard_.SetAfterOutermostHandler(
        [this] { window_->Frame()->CallAfter([this] { window_->TakeTerminationRequest(); }); });

    StartupTiming::Mark("start-up begins");
    guard_.Run([this] { form_->FormCreate(); });
    StartupTiming::Mark("start-up done");
    window_->ShowAtStart();
    return true;
}

int ViewerApp::OnExit() {
    dropRouting_.reset();
    handOverWatch_.reset();
    if (form_) {
        guard_.Run([this] { form_->FormDestroy(); });
    }
    form_.reset();
    search_.reset();
    searchWindow_.reset();
    if (window_) {
        window_->Destroy();
    }
    return wxApp::OnExit();
}

} // namespace vellumark::wx

int main(int argc, char** argv) {
    vellumark::wx::StartupTiming::Mark("process start");
    // The arguments are kept as the bytes they came as, before the toolkit sees them.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // A viewer started while another runs hands its file over and ends here, before any window
    // or file of its own exists.
    auto instance = vellumark::instance::ViewerInstance::Start(arguments);
    if (instance->IsSecondInstance()) {
        return 0;
    }
    wxApp::SetInstance(new vellumark::wx::ViewerApp(std::move(arguments), std::move(instance)));
    return wxEntry(argc, argv);
}
