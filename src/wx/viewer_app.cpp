#include "viewer_app.h"

#include "app/book_zoom.h"
#include "app/viewer_command_line.h"
#include "archive/extract.h"
#include "hand_over_failure_box.h"
#include "open_dialogs.h"
#include "protect/page_password.h"
#include "startup_timing.h"
#include "support/home_folder.h"
#include "support/paths.h"
#include "support/private_folder.h"
#include "support/stale_folders.h"
#include "support/state_folder.h"

#include <gdk/gdk.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace vellumark::wx {
namespace {

// How long handlers get to return once every dialog has been ended.
constexpr int kShutdownGraceMs = 3000;

} // namespace

ViewerApp::ViewerApp(app::BookOnCommandLine command, std::unique_ptr<instance::ViewerInstance> instance,
                     FolderLeftToRemove& leftToRemove)
    : command_(std::move(command)), instance_(std::move(instance)), leftToRemove_(leftToRemove),
      boxes_([this] { return DialogParent(); }), inputs_([this] { return DialogParent(); }),
      dialogs_([this] { return DialogParent(); }), pageLists_([this] { return DialogParent(); }),
      guard_(boxes_) {}

wxWindow* ViewerApp::DialogParent() const {
    // Boxes raised during start-up stand on their own, without the hidden main window.
    return window_ && window_->Frame()->IsShown() ? window_->Frame() : nullptr;
}

void ViewerApp::ShowStartupFailure(const std::string& text) {
    boxes_.ShowMessage(text, "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
}

void ViewerApp::OnTerminationSignal(int signal) {
    // A logout or a kill ends the viewer like Exit, whatever is on screen: every dialog is ended
    // as if cancelled (and any box asked for from now on answers at once), so the handlers
    // waiting on them return and the normal shutdown puts the pages back and removes the
    // private folder.
    EndOpenDialogs();
    if (window_) {
        window_->RequestTermination();
    } else {
        ExitMainLoop();
    }
    // Something that is not a dialog may still hold a handler (a print job, say): the session is
    // ending, so after a grace period the viewer cleans up and ends without it.
    shutdownDeadline_.Bind(wxEVT_TIMER, [this, signal](wxTimerEvent&) { EndAtOnce(signal); });
    shutdownDeadline_.StartOnce(kShutdownGraceMs);
}

void ViewerApp::EndAtOnce(int signal) {
    try {
        // Nothing reads the book's files while they are removed.
        if (phraseList_) {
            phraseList_->Shutdown();
        }
        if (form_) {
            form_->FormDestroy();
        }
        preload_.reset();
        if (!state_.TempFolder.empty()) {
            leftToRemove_.path = state_.TempFolder;
            leftToRemove_.held = std::move(folderInUse_);
            RemoveFolderLeft(leftToRemove_);
        }
    } catch (const std::exception&) {
        // Nobody is left to read an error box; the process ends either way.
    }
    std::_Exit(128 + signal);
}

void ViewerApp::StartBookPreload() {
    // The book is extracted and its configuration read while the window is made and the page
    // view's engine starts its processes; start-up takes the result where it needs it.
    try {
        preload_ =
            std::make_unique<app::BookPreload>(state_.Extraction, state_.TempFolder, state_.EndRequested);
    } catch (const std::system_error&) {
        // No thread to be had: start-up prepares the book itself, as it would have anyway.
        preload_.reset();
    }
}

bool ViewerApp::OnInit() {
    SetAppName("vellumark");
    SetAppDisplayName("Vellumark");
    StartupTiming::Mark("toolkit ready");
    wxInitAllImageHandlers();
    signals_ = std::make_unique<TerminationSignals>([this](int signal) { OnTerminationSignal(signal); });
    // Long work looks at the signal itself: it may run on a thread of its own, or hold the UI thread
    // where the signal's handler would otherwise wait for it.
    state_.EndRequested = [] { return TerminationSignals::Received() != 0; };
    state_.CallerRemovesTempFolder = true;

    try {
        try {
            state_.TempFolder = support::MakePrivateTempFolder();
        } catch (const std::system_error& error) {
            // Start-up tells the reader and opens an empty viewer.
            state_.PrivateFolderProblem = error.what();
        }
        if (!command_.bookFile.empty()) {
            // A book file given as a document is read as the book would read itself.
            state_.Extraction.SourceExe = command_.bookFile;
            state_.Extraction.SourceIsBookFile = true;
        }
        if (!state_.TempFolder.empty()) {
            folderInUse_ = support::MarkFolderInUse(state_.TempFolder);
            StartBookPreload();
            state_.StaleFolderBase = support::PrivateFolderParent(state_.TempFolder);
        }
        state_.PagePasswordFolder = protect::DefaultPagePasswordFolder();
        state_.HomeFolder = support::WithTrailingSlash(support::HomeFolder());
        state_.BookStateFolder = support::StateFolder();
        state_.Arguments = command_.arguments;
        window_ = std::make_unique<MainWindow>(guard_);
    } catch (const std::exception& error) {
        // Nothing may still be writing into the private folder while it is removed.
        preload_.reset();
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
                                               state_.Extraction.ExtractedFileList, state_.EndRequested);
    searchWindow_->Attach(*search_);
    phraseListWindow_ = std::make_unique<PhraseListWindow>(window_->Frame(), guard_);
    phraseList_ = std::make_unique<search::PhraseListPane>(
        *phraseListWindow_, *phraseListWindow_, window_->Browser(), state_.Extraction.ExtractedFileList,
        state_.Extraction.ExtractRoot);
    phraseListWindow_->Attach(*phraseList_);

    if (!instance_->Problem().empty()) {
        ShowStartupFailure(instance_->Problem());
    }

    const app::TForm1Services services{*window_,     window_->Browser(), boxes_,
                                       inputs_,      dialogs_,           *search_,
                                       *phraseList_, pageLists_,         window_->FindBarView()};
    form_ = std::make_unique<app::TForm1>(state_, services);
    if (preload_) {
        form_->UsePreload(std::move(preload_));
    }
    window_->Attach(*form_);
    handOverWatch_ = std::make_unique<HandOverWatch>(
        *instance_, guard_,
        [this](const std::string& name) {
            form_->OpenHandedOverFile(name);
            window_->BringForward();
        },
        [this] { window_->BringForward(); });
    dropRouting_ = std::make_unique<DropRouting>(
        window_->Frame(), window_->DropAreas(), guard_,
        [this](const std::vector<std::string>& files) { form_->mdDropFiles1FilesDroped(files); });
    guard_.SetAfterOutermostHandler(
        [this] { window_->Frame()->CallAfter([this] { window_->TakeTerminationRequest(); }); });

    StartupTiming::Mark("start-up begins");
    // A signal taken while a box above was open ends the viewer before its book is opened.
    if (TerminationSignals::Received() == 0) {
        guard_.Run([this] { form_->FormCreate(); });
    }
    StartupTiming::Mark("start-up done");
    if (TerminationSignals::Received() != 0) {
        // Also one that arrived while start-up ran without a loop to take it (extraction, say).
        window_->RequestTermination();
    }
    window_->ShowAtStart();
    return true;
}

int ViewerApp::OnRun() {
    const int status = wxApp::OnRun();
    // A reader refused the book's password was not shown it: that is no success.
    return state_.PasswordRefused ? 1 : status;
}

int ViewerApp::OnExit() {
    shutdownDeadline_.Stop();
    dropRouting_.reset();
    handOverWatch_.reset();
    // The window goes first, then the book's place is given up: a start of the same book from now
    // on becomes its viewer and opens its own window, while this one removes its files.
    if (window_) {
        window_->Frame()->Hide();
        // Seen gone now, not when the toolkit next talks to the display.
        if (GdkDisplay* display = gdk_display_get_default()) {
            gdk_display_flush(display);
        }
    }
    instance_.reset();
    // A listing still running ends before the book's files are removed under it.
    if (phraseList_) {
        phraseList_->Shutdown();
    }
    if (form_) {
        guard_.Run([this] { form_->FormDestroy(); });
    }
    form_.reset();
    phraseList_.reset();
    phraseListWindow_.reset();
    search_.reset();
    searchWindow_.reset();
    if (window_) {
        window_->Destroy();
    }
    if (!state_.TempFolder.empty()) {
        leftToRemove_.path = state_.TempFolder;
        leftToRemove_.held = std::move(folderInUse_);
    }
    return wxApp::OnExit();
}

void RemoveFolderLeft(FolderLeftToRemove& left) {
    if (left.path.empty()) {
        return;
    }
    const bool endedBySignal = TerminationSignals::Received() != 0;
    const auto started = std::chrono::steady_clock::now();
    // A viewer ended by a signal is given a short while: a session that is ending does not wait
    // for a large book's files, which the next viewer's sweep removes.
    constexpr auto kSignalledBudget = std::chrono::seconds(2);
    support::RemoveHeldPrivateFolder(left.path, left.held.Get(), [&] {
        return endedBySignal ? std::chrono::steady_clock::now() - started > kSignalledBudget
                             : TerminationSignals::Received() != 0;
    });
    left.held.Reset();
    left.path.clear();
}

} // namespace vellumark::wx

int main(int argc, char** argv) {
    vellumark::wx::StartupTiming::Mark("process start");
    // The arguments are kept as the bytes they came as, before the toolkit sees them.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Asked for help or the version, the viewer prints it and ends: no book, no window, no hand-over.
    const auto command = vellumark::app::ReadViewerCommandLine(argc > 0 ? argv[0] : "", arguments);
    if (command.action != vellumark::app::ViewerCommandLine::Action::ShowBook) {
        std::fputs(command.text.c_str(), stdout);
        return 0;
    }
    // Started on a book file (`vellumark BOOK [FILE]`), the viewer shows that book, read from the
    // file and never run, with the arguments after it as the book's own.
    auto given = vellumark::app::FindBookOnCommandLine(arguments);
    // A viewer started while another viewer of the same book runs hands its file over (or brings
    // that viewer forward) and ends here, before any window or file of its own exists. A book is
    // known as its kept zoom knows it: by its file.
    vellumark::instance::InstanceOptions options;
    options.book = vellumark::app::BookIdentity(given.bookFile.empty() ? vellumark::archive::ProgramOwnPath()
                                                                       : given.bookFile);
    auto instance = vellumark::instance::ViewerInstance::Start(given.arguments, options);
    if (instance->IsSecondInstance()) {
        const std::string problem = instance->HandOverProblem();
        return problem.empty() ? 0 : vellumark::wx::ReportHandOverFailure(argc, argv, problem);
    }
    vellumark::wx::FolderLeftToRemove leftToRemove;
    wxApp::SetInstance(new vellumark::wx::ViewerApp(std::move(given), std::move(instance), leftToRemove));
    const int status = wxEntry(argc, argv);
    // The toolkit has ended: the window is gone and the book's place free. The book's files go
    // now, however many there are, without keeping a reader who starts the book again waiting.
    vellumark::wx::RemoveFolderLeft(leftToRemove);
    // Ended by a signal: say so the way a shell does.
    const int signal = vellumark::wx::TerminationSignals::Received();
    return signal != 0 ? 128 + signal : status;
}
