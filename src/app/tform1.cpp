#include "app/tform1.h"

#include "app/about_text.h"
#include "app/any_case_filter.h"
#include "app/book_config.h"
#include "app/book_document.h"
#include "app/book_files.h"
#include "app/book_preload.h"
#include "app/book_preparation.h"
#include "app/book_zoom.h"
#include "app/dialog_folder.h"
#include "app/extracted_names.h"
#include "app/extraction_report.h"
#include "app/file_not_found.h"
#include "app/first_page.h"
#include "app/full_screen.h"
#include "app/page_find.h"
#include "app/password_gate.h"
#include "app/path_checks.h"
#include "app/reading_places.h"
#include "app/stale_folder_sweep.h"
#include "app/window_layout.h"
#include "app/zoom_ladder.h"
#include "archive/extract.h"
#include "protect/page_hooks.h"
#include "protect/page_password.h"
#include "references/reference_settler.h"
#include "support/files.h"
#include "support/private_folder.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace vellumark::app {
namespace {

constexpr const char* PrintingDisabledText =
    "Printing has been disabled.\rFor more information contact your supplier.";

void DeleteQuietly(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

} // namespace

struct TForm1::Impl {
    Impl(ViewerState& state, const TForm1Services& services)
        : state(state), services(services),
          pageHooks(
              services.boxes, services.inputs, state.TempFolder, state.TempFolder,
              protect::PagePasswordStorePath(state.PagePasswordFolder),
              [&window = services.window, &state] {
                  window.KeepResponsive();
                  // A large page holds the interface thread: a viewer asked to end stops it.
                  if (state.EndRequested && state.EndRequested()) {
                      throw protect::DecryptStopped();
                  }
              },
              services.clock),
          pageFind(services.findBar, services.browser) {}
    // The rest's thread uses the reference settler: it ends first.
    ~Impl() {
        if (files) {
            files->Stop();
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool EndRequested() const { return state.EndRequested && state.EndRequested(); }

    // Removing what killed viewers left behind is housekeeping: it waits until the first page has
    // shown (or start-up ended without one) so that it never delays the page, runs once, and runs
    // on a thread of its own so that it never holds up the window or a hand-over either.
    // Never throws: it also runs while an error of start-up is on its way to the reader.
    void RemoveStaleFoldersOnce() noexcept {
        if (staleFoldersChecked || state.StaleFolderBase.empty() || EndRequested()) {
            return;
        }
        staleFoldersChecked = true;
        try {
            staleFolderSweep.Start(state.StaleFolderBase, state.EndRequested);
        } catch (const std::exception&) {
            // Out of memory: the folders wait for the next viewer.
        }
    }

    void FirstPageSettled(const std::string& address) {
        // Only a page file counts: the view's own blank page can report before the book's does.
        if (waitingForFirstPage && address.starts_with('/')) {
            waitingForFirstPage = false;
            StartRestOfBook();
            RemoveStaleFoldersOnce();
        }
    }

    // A page whose file loads failed while it loaded is loaded again now, once.
    void LoadEnded() {
        pageLoading = false;
        if (std::exchange(reloadWhenLoaded, false) && !EndRequested()) {
            services.browser.Reload();
        }
    }

    // The rest of the book is written once the first page has loaded (or start-up ended without
    // one), so that it never takes the processor from the page. Whatever needs it before then
    // starts it and waits (WaitForWholeBook). Never throws.
    void StartRestOfBook() noexcept {
        if (!files || state.PasswordRefused || EndRequested()) {
            return;
        }
        try {
            files->StartRest();
        } catch (const std::exception&) {
            // No thread to be had: whatever needs the rest starts it again.
        }
    }

    // Shows the page at `percent` and keeps it for the book's next run. A failure to keep it is
    // told once: the zoom itself has taken effect, and every further step would fail alike.
    void ApplyZoom(int percent) {
        services.browser.SetZoom(percent);
        if (bookIdentity.empty() || zoomSaveFailed) {
            return;
        }
        try {
            SaveBookZoom(state.BookStateFolder, bookIdentity, percent);
        } catch (...) {
            zoomSaveFailed = true;
            throw;
        }
    }

    // Back and Forward go nowhere when the view's history has nothing there: their buttons and
    // items are greyed (and their keys silent), and the book's own hiding of an item still holds.
    void UpdateHistoryCommands() {
        auto& window = services.window;
        const bool back = services.browser.CanGoBack();
        const bool forward = services.browser.CanGoForward();
        window.SetButtonEnabled(ui::ToolbarButton::Back, back);
        window.SetButtonEnabled(ui::ToolbarButton::Forward, forward);
        window.SetMenuItemEnabled(ui::MenuItem::Back1, backItemAllowed && back);
        window.SetMenuItemEnabled(ui::MenuItem::Forward1, forwardItemAllowed && forward);
    }

    // The page the book left off at, when the book still holds it; nothing otherwise (a page
    // the book no longer has is passed over without a word).
    std::optional<ReadingPlaces::Place> PlaceToReopen() {
        auto place = reading.PlaceToReopen();
        if (!place || !references) {
            return std::nullopt;
        }
        references->EnsureFile(place->path);
        if (!references->SettleAddress(place->path) || !support::FileExists(place->path)) {
            return std::nullopt;
        }
        return place;
    }

    // Shows a page chosen from a list: a page of the book is written first if it is not yet.
    void GoToChosenPage(TForm1& form, const std::string& path) {
        if (path.empty()) {
            return;
        }
        if (references && path.starts_with(state.TempFolder)) {
            references->EnsureFile(path);
            references->SettleAddress(path);
        }
        form.ShowDocument(path);
    }

    // The view wakes the logic when the next readable page is due back, whatever the page does.
    void SetReadDeadline() {
        if (const auto due = pageHooks.TimeToNextRestore()) {
            services.browser.SetReadDeadline(*due);
        }
    }

    // Whatever needs a file of the book beyond the first page waits here until the whole book is
    // written; the window repaints meanwhile. False when the viewer is ending instead.
    bool WaitForWholeBook() {
        if (!files) {
            return true;
        }
        if (!files->WaitForWhole([this] { services.window.KeepResponsive(); }, state.EndRequested)) {
            return false;
        }
        // Files of the rest that could not be closed are told now, as each was at start-up.
        std::vector<archive::ExtractionProblem> fresh;
        for (const auto& problem : files->Result().problems) {
            if (std::find(problemsShown.begin(), problemsShown.end(), problem) == problemsShown.end()) {
                problemsShown.push_back(problem);
                fresh.push_back(problem);
            }
        }
        ShowExtractionProblems(fresh, services.boxes);
        return true;
    }

    PreparedBook TakePreload() {
        // Taken once; the thread is done with.
        const std::unique_ptr<BookPreload> taken = std::move(preload);
        return taken->Take(state.Extraction);
    }

    ViewerState& state;
    TForm1Services services;
    protect::PageNavigationHooks pageHooks;
    bool waitingForFirstPage = false;
    // Between a main document's commit and the end of its load: a page loaded again waits for it.
    bool pageLoading = false;
    bool reloadWhenLoaded = false;
    // Files whose failed load made the page load again: each does so once, so a file that fails
    // whatever is written never makes the page load for ever.
    std::set<std::string> reloadedFor;
    bool staleFoldersChecked = false;
    ZoomLadder zoom;
    FullScreen fullScreen;
    // The page last read, the bookmarks and the pages visited in this run.
    ReadingPlaces reading;
    // The main document shown last (empty before the first has loaded).
    std::string shownPage;
    // The book's configuration leaves the Back and Forward items enabled (their buttons shown).
    bool backItemAllowed = true;
    bool forwardItemAllowed = true;
    PageFind pageFind;
    // The book the zoom is kept for; empty without a book (nothing is kept then).
    std::string bookIdentity;
    bool zoomSaveFailed = false;
    // The book's files, written as they are needed and the rest in the background; absent without
    // a book. Before `references`, which asks it for files.
    std::unique_ptr<BookFiles> files;
    std::vector<archive::ExtractionProblem> problemsShown;
    // Made once the book's names are known; absent in a second viewer.
    std::unique_ptr<references::ReferenceSettler> references;
    // The book's preparation started ahead of FormCreate, until FormCreate takes it.
    std::unique_ptr<BookPreload> preload;
    // Last: stopped before anything else of the form goes.
    StaleFolderSweep staleFolderSweep;
};

TForm1::TForm1(ViewerState& state, const TForm1Services& services)
    : impl_(std::make_unique<Impl>(state, services)) {}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    auto& state = impl_->state;
    auto& window = impl_->services.window;
    auto& boxes = impl_->services.boxes;

    // When start-up ends, however it ends, the rest of the book is written and the folders of killed
    // viewers are removed, unless the first page is on its way: then they wait until it has loaded.
    struct StaleFoldersAfterStartup {
        Impl& impl;
        ~StaleFoldersAfterStartup() {
            if (!impl.waitingForFirstPage) {
                impl.StartRestOfBook();
                impl.RemoveStaleFoldersOnce();
            }
        }
    } const staleFolders{*impl_};

    state.StartupFolder = CurrentDirectory();
    if (state.TempFolder.empty()) {
        // Without a private folder no book can be extracted, and nothing may be written anywhere
        // else; the viewer stays open, empty, and the reader can still open files in it.
        boxes.ShowMessage(state.PrivateFolderProblem, "Error", ui::MessageKind::Error,
                          ui::MessageButtons::Ok);
        return;
    }

    PreparedBook book = impl_->preload ? impl_->TakePreload()
                                       : PrepareBook(state.Extraction, state.TempFolder, state.EndRequested);
    impl_->files = std::move(book.files);
    impl_->references = std::move(book.references);
    impl_->problemsShown = book.extraction.problems;
    if (book.stopped) {
        // The viewer is ending: a book cut short by that is no problem to tell the reader about.
        return;
    }
    ReportPreparation(book, boxes);
    const archive::ExtractResult& extraction = book.extraction;
    const std::string& extractionError = book.extractionError;
    const BookConfig& config = book.config;
    const auto& extracted = state.Extraction.ExtractedFileList;
    state.PrintingAllowed = config.printingAllowed;
    ApplyToolbarAndMenu(config, window);
    impl_->backItemAllowed = config.buttons.at(ui::ToolbarButton::Back).visible;
    impl_->forwardItemAllowed = config.buttons.at(ui::ToolbarButton::Forward).visible;
    impl_->UpdateHistoryCommands();

    const bool refused = !PassViewerPasswordGate(config.storedPassword, impl_->services.inputs, boxes);
    if (refused) {
        state.PasswordRefused = true;
        window.RequestTermination();
        // Nothing of a locked book is shown to a reader who failed its password.
        window.SetShownAtStart(false);
    }

    // The book opens at the zoom the reader last chose for it; a book never seen at 100%.
    if (extraction.archiveStart >= 0) {
        impl_->bookIdentity = BookIdentity(state.Extraction.SourceExe.empty() ? archive::ProgramOwnPath()
                                                                              : state.Extraction.SourceExe);
        if (const auto kept = LoadBookZoom(state.BookStateFolder, impl_->bookIdentity)) {
            impl_->zoom.StartAt(*kept);
        }
        if (impl_->zoom.Percent() != ZoomLadder::kActualSize) {
            impl_->services.browser.SetZoom(impl_->zoom.Percent());
        }
        impl_->reading.Open(state.BookStateFolder,
                            BookPlaceIdentity(state.Extraction.SourceExe.empty()
                                                  ? archive::ProgramOwnPath()
                                                  : state.Extraction.SourceExe),
                            state.TempFolder, config.resume);
    }

    state.SelectionAllowed = config.selectionAllowed;
    if (!config.selectionAllowed) {
        window.SetMenuItemEnabled(ui::MenuItem::SelectAll1, false);
        window.SetMenuItemEnabled(ui::MenuItem::CopytoClipboard1, false);
        impl_->services.browser.SetTextSelectionEnabled(false);
    }
    window.SetSizeableBorder(config.sizeable);
    window.SetCaption(config.caption);

    LoadButtonPictures(config, extracted, window);

    const BookPageChoice choice =
        ChooseBookPage(state.Extraction.ExtractedFileList, config.firstPage, state.StartupFolder);
    state.BookFolder = choice.bookFolder;
    state.CurrentFile = choice.currentFile;
    // Its folder is made with it.
    impl_->references->EnsureFile(choice.currentFile);
    ChangeDirectoryQuietly(state.BookFolder);

    // The logo is looked for in the current directory, which is the book folder from here on.
    impl_->references->EnsureFile(state.BookFolder + config.logoName);
    const std::string logo = FindExtractedFile(extracted, state.BookFolder + config.logoName);
    const std::string logoName = logo.substr(FolderPart(logo).size());
    // Without one, the built-in picture takes its name in the private folder, where the book's own
    // file or folder of that name must already stand.
    impl_->references->EnsureFile(state.TempFolder + logoName);
    ShowLogo(logoName, state.TempFolder, window);

    state.CurrentFile = ApplyCommandLineAndFallbacks(state.Arguments, state.CurrentFile);
    state.StartPage = state.CurrentFile;
    // Started without a file, the book reopens where its reader left it; Home still goes to the
    // first page. The page passes the page hooks as any other (its password is asked again).
    std::optional<long> reopenedScroll;
    if (state.Arguments.empty() && !refused) {
        if (const auto place = impl_->PlaceToReopen()) {
            state.CurrentFile = place->path;
            reopenedScroll = place->scrollTop;
        }
    }
    // The first page finds its pictures, style sheets and frames in any letter case before it shows.
    if (!state.CurrentFile.empty()) {
        impl_->references->SettleAddress(
            state.CurrentFile.front() == '/' ? state.CurrentFile : CurrentDirectory() + state.CurrentFile);
    }
    if (impl_->EndRequested()) {
        // The settling above stopped part-way: the page is not shown, nor missed.
        return;
    }

    if (!support::FileExists(state.CurrentFile)) {
        const FirstFileSearch search{state.CurrentFile,
                                     state.Extraction.SourceExe.empty() ? archive::ProgramOwnPath()
                                                                        : state.Extraction.SourceExe,
                                     extraction.archiveStart >= 0,
                                     extractionError,
                                     extraction.cutShort,
                                     state.Extraction.ExtractedFileList.size(),
                                     config.firstPage,
                                     CurrentDirectory(),
                                     !state.Arguments.empty()};
        boxes.ShowMessage(FileNotFoundText(search), "Error", ui::MessageKind::Error, ui::MessageButtons::Ok);
        return;
    }
    if (!refused) {
        impl_->services.browser.Navigate(state.CurrentFile);
        if (reopenedScroll && *reopenedScroll > 0) {
            impl_->services.browser.ScrollNextPageTo(*reopenedScroll);
        }
        impl_->waitingForFirstPage = true;
    }
    ApplyWindowSize(config.width, config.height, window);
    if (refused) {
        window.RequestTermination();
    }
}

void TForm1::UsePreload(std::unique_ptr<BookPreload> preload) {
    impl_->preload = std::move(preload);
}

void TForm1::FormDestroy() {
    auto& state = impl_->state;
    impl_->staleFolderSweep.Stop();
    // A preparation start-up never took writes nothing more once it has been waited for; what it
    // wrote goes with the private folder.
    impl_->preload.reset();
    // Nothing more is written once the extracted files are to go.
    if (impl_->files) {
        impl_->files->Stop();
    }
    if (impl_->references) {
        impl_->references->StopBackground();
    }
    // Pages still shown in their readable form get their stored bytes back before the
    // extracted files go, so nothing readable outlives the viewer even if a removal fails.
    impl_->pageHooks.RestoreAllPending();
    impl_->pageHooks.DeleteBackups();
    if (impl_->references && !state.CallerRemovesTempFolder) {
        impl_->references->RemoveLinks();
    }
    if (state.CallerRemovesTempFolder) {
        // Everything extracted and every link lies in the private folder, which goes whole, in one
        // walk, once the window and the book's place are free.
        ChangeDirectoryQuietly(state.StartupFolder);
        state.Extraction.ExtractedFileList.clear();
        return;
    }
    archive::DeleteExtractedFiles(state.Extraction);
    ChangeDirectoryQuietly(state.StartupFolder);
    if (!state.TempFolder.empty()) {
        // Without a private folder these names would stand for files of the current directory.
        DeleteQuietly(state.TempFolder + std::string(protect::PageBackupFileName));
        DeleteQuietly(state.TempFolder + DefaultLogoFileName);
    }
    state.Extraction.ExtractedFileList.clear();
    // The private folder is this process's own.
    support::RemovePrivateFolder(state.TempFolder);
}

void TForm1::ShowDocument(const std::string& name) {
    impl_->state.CurrentFile = name;
    if (!support::FileExists(name)) {
        return;
    }
    impl_->services.browser.Navigate(name);
}

void TForm1::Back1Click() {
    impl_->services.browser.GoBack();
}
void TForm1::Forward1Click() {
    impl_->services.browser.GoForward();
}

void TForm1::Open1Click() {
    // The dialog may start in the book's folder: it shows the whole book.
    if (!impl_->WaitForWholeBook()) {
        return;
    }
    auto& state = impl_->state;
    const std::string lastFolder = FolderPart(state.OpenDialogName);
    const std::string folder = DialogStartFolder(lastFolder, state.HomeFolder, state.TempFolder);
    // The name chosen last time is offered again only in the folder it was chosen in.
    const std::string name = folder == lastFolder ? state.OpenDialogName.substr(lastFolder.size()) : "";
    const auto chosen =
        impl_->services.dialogs.ShowOpenFileDialog(AnyLetterCaseFilter(OpenDialogFilter), folder, name);
    if (!chosen) {
        return;
    }
    state.OpenDialogName = *chosen;
    OpenFileOrBook(*chosen);
}

void TForm1::OpenFileOrBook(const std::string& name) {
    if (const std::string book = BookFileAt(name); !book.empty()) {
        // Shown in this window, a book would read as the bytes of a program; as a book it has its
        // configuration, its password and its private folder, which belong to a viewer of its own.
        impl_->services.window.OpenBookWindow(book);
        return;
    }
    ShowDocument(name);
}

void TForm1::Home1Click() {
    ShowDocument(impl_->state.StartPage);
}
void TForm1::Search1Click() {
    if (!impl_->WaitForWholeBook()) {
        return;
    }
    impl_->services.search.ShowSearchDialog();
}
void TForm1::Print1Click() {
    if (!impl_->state.PrintingAllowed) {
        impl_->services.boxes.ShowMessage(PrintingDisabledText, "Information", ui::MessageKind::Information,
                                          ui::MessageButtons::Ok);
        return;
    }
    auto& state = impl_->state;
    const std::string folder =
        DialogStartFolder(FolderPart(state.LastPrintFile), state.HomeFolder, state.TempFolder);
    if (const auto printed = impl_->services.browser.Print(folder)) {
        state.LastPrintFile = *printed;
    }
}

void TForm1::SelectAll1Click() {
    if (impl_->state.SelectionAllowed) {
        impl_->services.browser.SelectAll();
    }
}

void TForm1::CopytoClipboard1Click() {
    if (impl_->state.SelectionAllowed) {
        impl_->services.browser.CopyToClipboard();
    }
}

void TForm1::StopSound1Click() {
    impl_->services.browser.StopSound();
}

void TForm1::About1Click() {
    // An information box, titled as every other one.
    impl_->services.boxes.ShowMessage(AboutText(), "Information", ui::MessageKind::Information,
                                      ui::MessageButtons::Ok);
}
void TForm1::About2Click() {
    About1Click();
}
void TForm1::Exit1Click() {
    impl_->services.window.RequestTermination();
}

void TForm1::ReloadPage() {
    impl_->services.browser.Reload();
}

void TForm1::RepeatFind() {
    if (!impl_->WaitForWholeBook()) {
        return;
    }
    impl_->services.search.RepeatFind();
}

void TForm1::ZoomIn1Click() {
    impl_->ApplyZoom(impl_->zoom.ZoomIn());
}
void TForm1::ZoomOut1Click() {
    impl_->ApplyZoom(impl_->zoom.ZoomOut());
}
void TForm1::ActualSize1Click() {
    impl_->ApplyZoom(impl_->zoom.ActualSize());
}

void TForm1::FullScreen1Click() {
    impl_->fullScreen.Toggle(impl_->services.window);
}
void TForm1::LeaveFullScreen() {
    impl_->fullScreen.Leave(impl_->services.window);
}

void TForm1::FindInPages1Click() {
    if (!impl_->WaitForWholeBook()) {
        return;
    }
    impl_->services.phraseList.ShowPhraseList();
}

void TForm1::AddBookmark1Click() {
    if (!impl_->shownPage.empty()) {
        impl_->reading.AddBookmark(impl_->shownPage, impl_->services.browser.ShownTitle());
    }
}

void TForm1::Bookmarks1Click() {
    auto& reading = impl_->reading;
    const ui::PageListAnswer answer =
        impl_->services.pageLists.ShowPageList(ui::PageListKind::Bookmarks, reading.BookmarkRows());
    // The page is known before the rows it was counted among change; it shows even when the
    // removals cannot be kept.
    impl_->GoToChosenPage(*this, answer.chosen ? reading.BookmarkPath(*answer.chosen) : std::string());
    reading.RemoveBookmarks(answer.removed);
}

void TForm1::History1Click() {
    auto& reading = impl_->reading;
    const ui::PageListAnswer answer =
        impl_->services.pageLists.ShowPageList(ui::PageListKind::History, reading.VisitedRows());
    if (answer.chosen) {
        impl_->GoToChosenPage(*this, reading.VisitedPath(*answer.chosen));
    }
}

void TForm1::FindInPage1Click() {
    impl_->pageFind.Open();
}

void TForm1::FindBarTextChanged() {
    impl_->pageFind.TextChanged();
}

void TForm1::FindBarNext() {
    impl_->pageFind.Next();
}

void TForm1::FindBarPrevious() {
    impl_->pageFind.Previous();
}

void TForm1::FindBarClosed() {
    impl_->pageFind.Close();
}

void TForm1::FoundInPage(std::size_t matches) {
    impl_->pageFind.Found(matches);
}

bool TForm1::WebBrowser_V11BeforeNavigate(const std::string& url) {
    // An address in another letter case (a link the scan missed, or one a script made) gets its
    // link before the file is read, and its page is scanned before the hooks rewrite it.
    if (impl_->references) {
        impl_->references->SettleAddress(url);
    }
    bool goOn = true;
    try {
        goOn = impl_->pageHooks.BeforeNavigate(url);
    } catch (...) {
        // A page made readable on an earlier visit may still be waiting for its time.
        impl_->SetReadDeadline();
        throw;
    }
    impl_->SetReadDeadline();
    return goOn;
}

void TForm1::WebBrowser_V11DocumentCommitted(const std::string& /*url*/) {
    impl_->pageLoading = true;
    impl_->pageHooks.BrowserStarted();
    impl_->SetReadDeadline();
}

void TForm1::WebBrowser_V11DocumentParsed(const std::string& url) {
    impl_->pageHooks.DocumentParsed(url);
}

void TForm1::WebBrowser_V11NavigateComplete(const std::string& url) {
    // The main document and its frames are loaded: the pages rewritten for this load (and for
    // loads before it) can have their stored bytes back, but not those of a newer navigation.
    impl_->pageHooks.LoadEnded(url);
    impl_->FirstPageSettled(url);
    impl_->LoadEnded();
    impl_->shownPage = url;
    impl_->reading.PageShown(url, impl_->services.browser.ShownTitle());
    // With the find bar open, the new page is searched for its text as well.
    impl_->pageFind.PageLoaded();
}

void TForm1::WebBrowser_V11NavigateError(const std::string& url) {
    impl_->pageHooks.LoadEnded(url);
    impl_->FirstPageSettled(url);
    impl_->LoadEnded();
}

void TForm1::WebBrowser_V11FileLoadFailed(const std::string& path) {
    auto& impl = *impl_;
    if (!impl.references || impl.reloadedFor.contains(path) || impl.EndRequested()) {
        return;
    }
    // Not a file of the book (nor one in another letter case): nothing to load again for.
    if (!impl.references->SettleAddress(path)) {
        return;
    }
    impl.reloadedFor.insert(path);
    if (impl.pageLoading) {
        impl.reloadWhenLoaded = true;
    } else {
        impl.services.browser.Reload();
    }
}

void TForm1::WebBrowser_V11ReadDeadlinePassed() {
    impl_->pageHooks.RestoreOverdue();
    impl_->SetReadDeadline();
}

void TForm1::WebBrowser_V11PageScrolled(const std::string& url, long top) {
    impl_->reading.PageScrolled(url, top);
}

void TForm1::WebBrowser_V11HistoryChanged() {
    impl_->UpdateHistoryCommands();
}

void TForm1::mdDropFiles1FilesDroped(const std::vector<std::string>& droppedFiles) {
    // A drop that fails part-way (a name that cannot be shown, a failing page) ends quietly: the
    // reader dropped the files and sees what opened; an error box in the middle of a drag and
    // drop would only get in the way.
    if (!impl_->WaitForWholeBook()) {
        return;
    }
    try {
        for (auto name = droppedFiles.rbegin(); name != droppedFiles.rend(); ++name) {
            if (!support::FileExists(*name)) {
                impl_->state.CurrentFile = *name;
                return;
            }
            OpenFileOrBook(*name);
        }
    } catch (const std::exception&) {
    }
}

void TForm1::OpenHandedOverFile(const std::string& name) {
    if (!impl_->WaitForWholeBook()) {
        return;
    }
    impl_->state.StartPage = name;
    ShowDocument(name);
}

} // namespace vellumark::app
