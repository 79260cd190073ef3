#pragma once

#include "app/book_document.h"
#include "app/book_preload.h"
#include "app/tform1.h"
#include "app/viewer_state.h"
#include "drop_routing.h"
#include "file_dialogs.h"
#include "hand_over_watch.h"
#include "handler_guard.h"
#include "input_box_dialog.h"
#include "instance/viewer_instance.h"
#include "main_window.h"
#include "message_box_dialog.h"
#include "page_list_dialog.h"
#include "phrase_list_window.h"
#include "search/phrase_list_pane.h"
#include "search/tform2.h"
#include "search_dialog_window.h"
#include "support/unique_fd.h"
#include "termination_signals.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

namespace vellumark::wx {

// The private folder, left by the shutdown for the program's end to remove once the window has
// gone and the book's place is free: `held` is its in-use lock, kept through the removal so that no
// other viewer's sweep works on it meanwhile.
struct FolderLeftToRemove {
    std::string path;
    support::UniqueFd held;
};

// Removes what the shutdown left. A signal that arrives meanwhile stops it at once; a viewer
// ended by a signal gives it a short while. What is left keeps its mark, for a later viewer.
void RemoveFolderLeft(FolderLeftToRemove& left);

// The program: makes the private folder, the windows and the logic, runs start-up, the main
// loop and shutdown.
class ViewerApp : public wxApp {
public:
    // `command`: the book file the viewer was started on (none: the book attached to it) and the
    // arguments it takes as its own.
    ViewerApp(app::BookOnCommandLine command, std::unique_ptr<instance::ViewerInstance> instance,
              FolderLeftToRemove& leftToRemove);

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    wxWindow* DialogParent() const;
    void ShowStartupFailure(const std::string& text);
    void StartBookPreload();
    void OnTerminationSignal(int signal);
    [[noreturn]] void EndAtOnce(int signal);

    app::BookOnCommandLine command_;
    std::unique_ptr<instance::ViewerInstance> instance_;
    FolderLeftToRemove& leftToRemove_;
    app::ViewerState state_;
    // Held while the viewer runs: marks the private folder as a live viewer's.
    support::UniqueFd folderInUse_;
    // The book's extraction and configuration, started before the window is made and handed to
    // the main window's logic once it exists.
    std::unique_ptr<app::BookPreload> preload_;
    MessageBoxDialog boxes_;
    InputBoxDialog inputs_;
    FileDialogs dialogs_;
    PageListDialogs pageLists_;
    HandlerGuard guard_;
    std::unique_ptr<TerminationSignals> signals_;
    wxTimer shutdownDeadline_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<SearchDialogWindow> searchWindow_;
    std::unique_ptr<search::TForm2> search_;
    std::unique_ptr<PhraseListWindow> phraseListWindow_;
    std::unique_ptr<search::PhraseListPane> phraseList_;
    std::unique_ptr<app::TForm1> form_;
    std::unique_ptr<HandOverWatch> handOverWatch_;
    std::unique_ptr<DropRouting> dropRouting_;
};

} // namespace vellumark::wx
