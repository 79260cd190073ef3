#pragma once

#include "archive/extract.h"

#include <functional>
#include <string>
#include <vector>

namespace vellumark::app {

// The viewer's process-wide values. Program entry makes one and hands it to TForm1; tests make
// their own. Folder values end with '/'.
struct ViewerState {
    // The current directory when FormCreate begins; made current again at shutdown.
    std::string StartupFolder;
    // Folder of the book's first page (StartupFolder when the book names none); the current
    // directory from start-up on.
    std::string BookFolder;
    // The file most recently handed on for display.
    std::string CurrentFile;
    // Home's target: the first file shown, or a file handed over by a second viewer.
    std::string StartPage;
    // [Security] Printing and Select of the book's configuration.
    bool PrintingAllowed = true;
    bool SelectionAllowed = true;
    // The reader failed the viewer password: the viewer ends with a failure status.
    bool PasswordRefused = false;

    // This process's private folder (made by support::MakePrivateTempFolder): the book is
    // extracted into it and every file the viewer writes goes there. Removed at shutdown.
    std::string TempFolder;
    // The shutdown leaves the private folder for its caller to remove once the window has gone and
    // the book's place is free (the viewer does so, so that a book started again while a large
    // folder is being removed opens its own window at once). Unset: FormDestroy removes it.
    bool CallerRemovesTempFolder = false;
    // Empty TempFolder: why no private folder could be made (naming the folders tried). The viewer
    // then opens empty and writes nothing anywhere.
    std::string PrivateFolderProblem;
    // Where the private folder was made (its parent folder in the viewer). Once the first
    // page has shown, the folders viewers killed before their shutdown left there are removed.
    // Empty: none are looked for.
    std::string StaleFolderBase;
    // The archive to extract (SourceExe empty: the running program), and what was extracted.
    archive::ExtractionState Extraction;

    // Whether the viewer is ending (a termination signal has arrived). Work that can take long on
    // a hostile book (the extraction, the links for references in another letter case, the removal
    // of killed viewers' folders) asks it as it goes and stops early, so the shutdown is never held
    // up. Unset: never.
    std::function<bool()> EndRequested;

    // The folder of the remembered page passwords (protect::DefaultPagePasswordFolder() in the
    // viewer; tests use their own).
    std::string PagePasswordFolder;

    // Command-line arguments after the program's name, exactly as received.
    std::vector<std::string> Arguments;

    // The name the open dialog offers again the next time it is shown.
    std::string OpenDialogName;
    // The file the reader last printed to, whose folder Print to File proposes again.
    std::string LastPrintFile;
    // The reader's home folder, where the file dialogs start before the reader has used them.
    std::string HomeFolder;
    // Where what the reader chose for each book (its zoom, the page last read, its bookmarks) is
    // kept between runs (support::StateFolder() in the viewer; tests use their own). Empty:
    // nothing is kept.
    std::string BookStateFolder;
};

} // namespace vellumark::app
