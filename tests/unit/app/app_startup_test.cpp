#include "app/first_page.h"
#include "app/path_checks.h"
#include "support/files.h"

#include "app/viewer_fixture.h"
#include "browser_control/browser_events.h"
#include "protect/page_format.h"
#include "protect/page_hooks.h"
#include "protect/scrambler.h"
#include "support/io_error.h"
#include "support/stale_folders.h"
#include "test_support/pictures.h"
#include "test_support/process_runner.h"
#include "test_support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vellumark::app {
namespace {

using testing::FakeMainWindowView;
using testing::ReadFile;

class StartupTest : public testing::ViewerFixture {};

TEST_F(StartupTest, NormalStartShowsTheBooksFirstPageAndShutdownRemovesEverything) {
    WriteBook({{"KESTRA.CFG", "[Window]\r\nCaption=My Book\r\n[HTML]\r\nFirst=start.htm\r\n"},
               {"docs/start.htm", "<p>start</p>"},
               {"docs/next.htm", "<p>next</p>"}});
    Form().FormCreate();

    const std::string page = Private("docs/start.htm");
    EXPECT_EQ(browser.navigated, std::vector<std::string>{page});
    EXPECT_EQ(state.CurrentFile, page);
    EXPECT_EQ(state.StartPage, page);
    EXPECT_EQ(state.BookFolder, Private("docs/"));
    EXPECT_EQ(state.StartupFolder, startDir.path());
    EXPECT_EQ(CurrentDirectory(), Private("docs/"));
    EXPECT_EQ(window.caption, "My Book");
    EXPECT_EQ(window.bounds, (FakeMainWindowView::Bounds{140, 80, 800, 600}));
    EXPECT_EQ(window.logoPaths, std::vector<std::string>{Private("rhcorner.gif")});
    EXPECT_TRUE(support::FileExists(Private("rhcorner.gif")));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(inputs.shown.empty());
    EXPECT_TRUE(window.shownAtStart);
    EXPECT_EQ(window.terminationRequests, 0);

    const std::string privateFolder = state.TempFolder;
    Form().FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(privateFolder));
    EXPECT_EQ(CurrentDirectory(), startDir.path());
    EXPECT_TRUE(state.Extraction.ExtractedFileList.empty());
}

// No private folder could be made: the viewer says why, opens empty, and neither writes nor deletes
// anything, least of all files of the current directory that bear the names of its own.
TEST_F(StartupTest, WithoutAPrivateFolderTheViewerOpensEmpty) {
    WriteBook({{"index.html", "<p>first</p>"}});
    support::RemovePrivateFolder(state.TempFolder);
    state.TempFolder.clear();
    state.PrivateFolderProblem =
        "Cannot make a private folder in /nowhere (TMPDIR: No such file or directory) "
        "nor in /tmp: Permission denied";
    startDir.Write("$.$", "the reader's own");
    startDir.Write("rhcorner.gif", "the reader's own");
    startDir.Write("index.html", "the reader's own");

    Form().FormCreate();
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{state.PrivateFolderProblem});
    EXPECT_EQ(boxes.shown[0].title, "Error");
    EXPECT_TRUE(browser.navigated.empty());
    EXPECT_TRUE(window.shownAtStart);
    EXPECT_TRUE(window.logoPaths.empty());
    EXPECT_EQ(window.terminationRequests, 0);
    // The reader can still open files.
    Form().ShowDocument(startDir / "index.html");
    EXPECT_EQ(browser.navigated, std::vector<std::string>{startDir / "index.html"});

    Form().FormDestroy();
    for (const char* name : {"$.$", "rhcorner.gif", "index.html"}) {
        EXPECT_EQ(ReadFile(startDir / name), "the reader's own") << name;
    }
    EXPECT_EQ(CurrentDirectory(), startDir.path());
}

TEST_F(StartupTest, ABookMadeByInfoZipOpens) {
    testing::TempFolder source;
    source.Write("KESTRA.CFG",
                 "[HTML]\r\nFirst=chapters/one.htm\r\n[Window]\r\nWidth=0x320\r\nHeight=$258\r\n");
    source.Write("chapters/one.htm", "<p>one</p>");
    source.Write("chapters/two.htm", "<p>two</p>");
    std::filesystem::current_path(source.path());
    ASSERT_EQ(testing::RunProcess({"/usr/bin/zip", "-q", "-9", "-D", "-r", books / "book.zip", "."}).exitCode,
              0);
    std::filesystem::current_path(startDir.path());

    Form().FormCreate();
    EXPECT_EQ(browser.navigated, std::vector<std::string>{Private("chapters/one.htm")});
    EXPECT_EQ(window.bounds.width, 800);
    EXPECT_EQ(window.bounds.height, 600);
    EXPECT_TRUE(window.centred);
    Form().FormDestroy();
}

TEST_F(StartupTest, AMissingFirstFileStopsStartupWithItsMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string expectedText;
    } cases[] = {
        {"no page, no argument, no index file",
         {},
         "File not found - the book holds no page named \"index.html\" (its [HTML] First setting), and "
         "there is no index.html or index.htm in " +
             startDir.path() + "."},
        {"relative argument resolved in the book folder", {"other.htm"}, "File not found - other.htm"},
        {"an empty argument",
         {""},
         "File not found - the file named on the command line is an empty name, which names no file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBook({{"docs/page.htm", "x"}, {"KESTRA.CFG", "[Window]\nWidth=1\nSizeable=0\nCaption=C"}});
        StartAnotherViewer();
        state.Arguments = c.arguments;
        boxes.shown.clear();
        window = FakeMainWindowView{};

        Form().FormCreate();
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{c.expectedText});
        EXPECT_EQ(boxes.shown[0].title, "Error");
        EXPECT_EQ(boxes.shown[0].kind, ui::MessageKind::Error);
        EXPECT_TRUE(browser.navigated.empty());
        // Border and caption were applied; the size was not.
        EXPECT_EQ(window.caption, "C");
        EXPECT_FALSE(window.sizeableBorder);
        EXPECT_FALSE(window.maximized);
        EXPECT_EQ(window.bounds, FakeMainWindowView::Bounds{});
        EXPECT_TRUE(window.shownAtStart);
        EXPECT_EQ(window.terminationRequests, 0);
        Form().FormDestroy();
    }
}

// With no file chosen at all, the message says what is missing instead of ending at its dash.
TEST_F(StartupTest, NothingToShowIsExplainedInWordsTheReaderCanActOn) {
    const std::string book =
        testing::BuildZip({testing::DeflatedEntry("docs/a.htm", "a"), testing::StoredEntry("docs/b.htm", "b"),
                           testing::StoredEntry("index.html", "lost in the cut")});
    struct Case {
        const char* name;
        std::string bookBytes; // empty: no file at all
        std::string expected;
    } cases[] = {
        {"no book in the program", "",
         "File not found - no book is attached to " + books / "book.zip" +
             ", no file was named on its command line, and there is no index.html or index.htm in " +
             startDir.path() + "."},
        {"a book cut before its first page", book.substr(0, book.find("index.html") - 30),
         "File not found - the book attached to " + books / "book.zip" +
             " is cut short, and its first page \"index.html\" is not among the files left. Copy or download "
             "the book again."},
        {"a book whose first header is cut", book.substr(0, 20),
         "File not found - the book attached to " + books / "book.zip" +
             " holds no readable files: it is damaged or cut short."},
        {"a book with an empty First setting",
         testing::BuildZip({testing::DeflatedEntry("KESTRA.CFG", "[HTML]\nFirst=\n"),
                            testing::StoredEntry("docs/a.htm", "a")}),
         "File not found - the book names no first page ([HTML] First is empty), and there is no index.html "
         "or index.htm in " +
             startDir.path() + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAnotherViewer();
        boxes.shown.clear();
        std::filesystem::remove(books / "book.zip");
        if (!c.bookBytes.empty()) {
            books.Write("book.zip", c.bookBytes);
        }

        Form().FormCreate();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.expected});
        Form().FormDestroy();
    }
}

TEST_F(StartupTest, IndexFilesAreLookedForInTheStartFolderWhenTheBookNamesNoPage) {
    // The book's "index.htm" does not contain the default "index.html", so the start folder's
    // index files are the fall-back, "index.html" before "index.htm".
    WriteBook({{"index.htm", "book index"}});
    startDir.Write("index.htm", "start htm");
    startDir.Write("index.html", "start html");
    Form().FormCreate();
    EXPECT_EQ(state.CurrentFile, startDir / "index.html");
    EXPECT_EQ(state.BookFolder, startDir.path());
    EXPECT_EQ(browser.navigated, std::vector<std::string>{startDir / "index.html"});
    Form().FormDestroy();
}

TEST_F(StartupTest, OnlyIndexHtmInTheStartFolder) {
    startDir.Write("index.htm", "start htm");
    Form().FormCreate();
    EXPECT_EQ(state.CurrentFile, startDir / "index.htm");
    EXPECT_TRUE(boxes.shown.empty());
    Form().FormDestroy();
}

TEST_F(StartupTest, ACommandLineArgumentWinsAndKeepsTheBookFolderCurrent) {
    WriteBook({{"docs/index.html", "first"}, {"docs/other.htm", "other"}});
    state.Arguments = {"other.htm", "ignored.htm"};
    Form().FormCreate();
    EXPECT_EQ(browser.navigated, std::vector<std::string>{"other.htm"});
    EXPECT_EQ(state.StartPage, "other.htm");
    EXPECT_EQ(state.BookFolder, Private("docs/"));
    EXPECT_EQ(CurrentDirectory(), Private("docs/"));
    Form().FormDestroy();
}

TEST(ChooseBookPage, FollowsTheFirstValue) {
    const std::vector<std::string> files = {"/t/a/index.htm", "/t/b/", "/t/b/index.html", "/t/c/Start.htm",
                                            "/t/readme.txt"};
    struct Case {
        const char* first;
        const char* page;
        const char* folder;
    } cases[] = {
        {"index.html", "/t/b/index.html", "/t/b/"},
        {"index.htm", "/t/b/index.html", "/t/b/"}, // the later match wins
        {"a/index", "/t/a/index.htm", "/t/a/"},
        {"start.htm", "", "/start/"},       // letter case counts
        {"", "", "/start/"},                // empty matches nothing
        {"/t/", "/t/readme.txt", "/t/"},    // part of the folder: the last file wins
        {"b/", "/t/b/index.html", "/t/b/"}, // folder entries are never pages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const auto choice = ChooseBookPage(files, c.first, "/start/");
        EXPECT_EQ(choice.currentFile, c.page);
        EXPECT_EQ(choice.bookFolder, c.folder);
    }
}

TEST_F(StartupTest, APasswordProtectedBookAsksOnceAndGoesOnWithTheRightAnswer) {
    WriteBook({{"KESTRA.CFG", "[Security]\nPassword=" + protect::ScrambleValue("Quill") + "\n"},
               {"index.html", "<p>locked</p>"}});
    inputs.answers.push_back(" Quill ");
    Form().FormCreate();
    ASSERT_EQ(inputs.shown.size(), 1u);
    EXPECT_TRUE(inputs.shown[0].masked);
    EXPECT_EQ(browser.navigated, std::vector<std::string>{Private("index.html")});
    EXPECT_EQ(window.terminationRequests, 0);
    EXPECT_FALSE(state.PasswordRefused);
    Form().FormDestroy();
}

// A book made on Windows stores its viewer password in the code page there; the reader types it on
// Linux, in UTF-8.
TEST_F(StartupTest, AViewerPasswordInTheWindowsCodePageIsAnsweredInUtf8) {
    struct Case {
        const char* name;
        std::string storedPassword; // as the configuration holds it, before scrambling
        std::string answer;
        bool passed;
    } cases[] = {
        {"Windows-1252 password, UTF-8 answer", "caf\xE9", "caf\xC3\xA9", true},
        {"Windows-1252 password, its own bytes", "caf\xE9", "caf\xE9", true},
        {"the code page's own letters (0x80 is the euro sign)", "\x80uro", "\xE2\x82\xACuro", true},
        {"Windows-1252 password, blanks around the answer", "caf\xE9", " caf\xC3\xA9\t", true},
        {"Windows-1252 password, letter case counts", "caf\xE9", "CAF\xC3\x89", false},
        {"Windows-1252 password, another letter", "caf\xE9", "cafe", false},
        {"UTF-8 password, UTF-8 answer", "caf\xC3\xA9", "caf\xC3\xA9", true},
        {"UTF-8 password read as the code page is another text", "caf\xC3\xA9", "caf\xC3\x83\xC2\xA9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAnotherViewer();
        inputs.shown.clear();
        inputs.answers.assign({c.answer});
        boxes.shown.clear();
        WriteBook(
            {{"KESTRA.CFG", "[Security]\r\nPassword=" + protect::ScrambleValue(c.storedPassword) + "\r\n"},
             {"index.html", "<p>locked</p>"}});
        Form().FormCreate();
        EXPECT_EQ(inputs.shown.size(), 1u);
        EXPECT_EQ(state.PasswordRefused, !c.passed);
        EXPECT_EQ(BoxTexts(),
                  c.passed ? std::vector<std::string>{} : std::vector<std::string>{"Invalid Password.\r"});
        EXPECT_EQ(browser.navigated.empty(), !c.passed);
        Form().FormDestroy();
        browser.navigated.clear();
    }
}

TEST_F(StartupTest, ARefusedPasswordEndsTheViewerWithoutShowingTheBook) {
    WriteBook({{"KESTRA.CFG", "[Security]\nPassword=" + protect::ScrambleValue("Quill") +
                                  "\n[Window]\nCaption=Locked\nWidth=700\nHeight=500\n"},
               {"index.html", "<p>locked</p>"}});
    inputs.answers.push_back("quill");
    Form().FormCreate();
    EXPECT_EQ(inputs.shown.size(), 1u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid Password.\r"});
    // Asked to end at the refusal and again at the end of start-up.
    EXPECT_EQ(window.terminationRequests, 2);
    EXPECT_TRUE(state.PasswordRefused);
    EXPECT_FALSE(window.shownAtStart);
    EXPECT_TRUE(browser.navigated.empty());
    EXPECT_EQ(window.caption, "Locked");
    EXPECT_EQ(window.bounds.width, 700);
    const std::string privateFolder = state.TempFolder;
    Form().FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(privateFolder));
}

TEST_F(StartupTest, AnErrorInAStepSkipsTheRestOfStartup) {
    WriteBook(
        {{"KESTRA.CFG", "[Buttons]\nBackFocus=back.bmp\nHomeNoFocus=bad.bmp\n[Window]\nCaption=Broken\n"},
         {"back.bmp", testing::TestPicture("green.bmp")},
         {"bad.bmp", testing::TestPicture("green.bmp")},
         {"index.html", "page"}});
    window.unreadablePictures.insert(Private("bad.bmp"));
    EXPECT_THROW(Form().FormCreate(), std::runtime_error);
    EXPECT_EQ(window.caption, "Broken");
    ASSERT_EQ(window.pictures.size(), 1u);
    EXPECT_EQ(window.pictures[0].path, Private("back.bmp"));
    EXPECT_TRUE(browser.navigated.empty());
    EXPECT_TRUE(window.logoPaths.empty());
    EXPECT_EQ(window.bounds, FakeMainWindowView::Bounds{});
    EXPECT_EQ(state.CurrentFile, "");
    Form().FormDestroy();
}

TEST_F(StartupTest, ALogoThatCannotBeWrittenIsAnErrorOfItsStep) {
    // The configured logo name is a folder at the extraction root, while the first page sits in a
    // sub-folder: the built-in picture cannot be written under that name.
    WriteBook({{"KESTRA.CFG", "[Logo]\nGif=art\n"}, {"art/x.gif", "GIF"}, {"docs/index.html", "p"}});
    EXPECT_THROW(Form().FormCreate(), support::IoError);
    EXPECT_TRUE(browser.navigated.empty());
    EXPECT_EQ(state.BookFolder, Private("docs/"));
    Form().FormDestroy();
}

TEST_F(StartupTest, ABookLogoNextToTheFirstPageIsShown) {
    WriteBook({{"KESTRA.CFG", "[Logo]\nGif=pics\\brand.gif\n"},
               {"brand.gif", testing::TestPicture("anim.gif")},
               {"index.html", "p"}});
    Form().FormCreate();
    EXPECT_EQ(window.logoPaths, std::vector<std::string>{"brand.gif"});
    EXPECT_EQ(ReadFile(Private("brand.gif")), testing::TestPicture("anim.gif"));
    Form().FormDestroy();
}

// Books zipped on systems whose file names ignore letter case store their configuration under
// any spelling; the viewer must still find it, or a locked book would open without its password.
TEST_F(StartupTest, TheConfigurationIsFoundInAnyLetterCase) {
    const std::string locked =
        "[Security]\nPassword=" + protect::ScrambleValue("Quill") + "\n[Window]\nCaption=Locked\n";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string caption;
    } cases[] = {
        {"lower case", {{"index.html", "p"}, {"kestra.cfg", locked}}, "Locked"},
        {"mixed case in a folder", {{"index.html", "p"}, {"Book\\Kestra.Cfg", locked}}, "Locked"},
        {"the later of two spellings",
         {{"index.html", "p"}, {"KESTRA.CFG", "[Window]\nCaption=Old\n"}, {"kestra.cfg", locked}},
         "Locked"},
        {"a longer name is not the configuration",
         {{"index.html", "p"}, {"OLDKESTRA.CFG.BAK", locked}},
         "Folioscope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAnotherViewer();
        inputs = testing::FakeInputBox{};
        inputs.answers.push_back("Quill");
        window = FakeMainWindowView{};
        browser = testing::FakeBrowserControl{};
        WriteBook(c.files);

        Form().FormCreate();
        EXPECT_EQ(window.caption, c.caption);
        EXPECT_EQ(inputs.shown.size(), c.caption == "Locked" ? 1u : 0u);
        EXPECT_EQ(browser.navigated, std::vector<std::string>{Private("index.html")});
        Form().FormDestroy();
    }
}

TEST_F(StartupTest, ButtonPicturesAndTheLogoAreFoundInAnyLetterCase) {
    WriteBook(
        {{"index.html", "p"},
         {"KESTRA.CFG", "[Buttons]\nBackFocus=pics\\back.bmp\nHomeNoFocus=HOME.BMP\n[Logo]\nGif=brand.gif\n"},
         {"Back.BMP", testing::TestPicture("green.bmp")},
         {"home.bmp", testing::TestPicture("core.bmp")},
         {"Brand.GIF", testing::TestPicture("still.gif")}});
    Form().FormCreate();
    ASSERT_EQ(window.pictures.size(), 2u);
    EXPECT_EQ(window.pictures[0].path, Private("Back.BMP"));
    EXPECT_EQ(window.pictures[1].path, Private("home.bmp"));
    EXPECT_EQ(window.logoPaths, std::vector<std::string>{"Brand.GIF"});
    EXPECT_FALSE(support::FileExists(Private("brand.gif"))) << "the book's own logo, not the built-in one";
    Form().FormDestroy();
}

// A killed viewer's folder is removed by the next viewer, but only once that viewer's first page
// has loaded: the removal must not hold the page up.
TEST_F(StartupTest, FoldersOfKilledViewersGoOnceTheFirstPageHasLoaded) {
    testing::TempFolder base;
    const auto deadViewerFolder = [&](const std::string& name) {
        base.Write(name + "/index.html", "a killed viewer's copy");
        support::MarkFolderInUse(base / name); // the lock goes with the result: that viewer is gone
        return base / name;
    };
    WriteBook({{"index.html", "p"}});
    state.StaleFolderBase = base.path();
    const std::string dead = deadViewerFolder("vellumark-dead01");

    Form().FormCreate();
    ASSERT_EQ(browser.navigated, std::vector<std::string>{Private("index.html")});
    EXPECT_TRUE(std::filesystem::exists(dead)) << "not before the page has loaded";
    Form().WebBrowser_V11NavigateError("about:blank");
    EXPECT_TRUE(std::filesystem::exists(dead)) << "the view's own blank page does not count";
    Form().WebBrowser_V11NavigateComplete(Private("index.html"));
    EXPECT_TRUE(testing::GoesSoon(dead));

    const std::string later = deadViewerFolder("vellumark-dead02");
    Form().WebBrowser_V11NavigateComplete(Private("index.html"));
    // A second removal would run on a thread of its own: the folder must outlast the time such a
    // removal takes, not merely the call that would have started it.
    EXPECT_FALSE(testing::HoldsWithin(std::chrono::milliseconds(500), [&] {
        return !std::filesystem::exists(later);
    })) << "once per viewer";
    Form().FormDestroy();
}

TEST_F(StartupTest, FoldersOfKilledViewersGoAtTheEndOfAStartupThatShowsNoPage) {
    testing::TempFolder base;
    base.Write("vellumark-dead01/index.html", "a killed viewer's copy");
    support::MarkFolderInUse(base / "vellumark-dead01");
    state.StaleFolderBase = base.path();

    Form().FormCreate();
    EXPECT_TRUE(browser.navigated.empty());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(testing::GoesSoon(base / "vellumark-dead01"));
    Form().FormDestroy();
}

// A termination signal while the book is extracted, or before start-up began: the viewer shows
// and tells nothing of a book cut short by it, starts no housekeeping, and its shutdown still
// removes everything.
TEST_F(StartupTest, AnEndRequestedDuringStartupShowsNothingAndShutdownRemovesEverything) {
    testing::TempFolder base;
    base.Write("vellumark-dead01/index.html", "a killed viewer's copy");
    support::MarkFolderInUse(base / "vellumark-dead01");
    state.StaleFolderBase = base.path();
    WriteBook({{"index.html", "p"},
               {"images/logo.gif", std::string(100000, 'x')},
               {"pages/next.html", "n"},
               {"KESTRA.CFG", "[Window]\r\nCaption=Cut short\r\n"}});
    for (const int answersBeforeTheEnd : {0, 2}) {
        SCOPED_TRACE(answersBeforeTheEnd);
        int asked = 0;
        state.EndRequested = [&] { return ++asked > answersBeforeTheEnd; };
        Form().FormCreate();
        EXPECT_GT(asked, answersBeforeTheEnd);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(browser.navigated.empty());
        EXPECT_NE(window.caption, "Cut short") << "the book's configuration was never read";
        EXPECT_LT(state.Extraction.ExtractedFileList.size(), 4u);
        const std::string privateFolder = state.TempFolder;
        Form().FormDestroy();
        EXPECT_FALSE(std::filesystem::exists(privateFolder));
        EXPECT_TRUE(std::filesystem::exists(base / "vellumark-dead01/index.html"));
        form.reset();
        state.TempFolder = support::MakePrivateTempFolder();
    }
}

// A book that stores the marker's name, in two letter cases so the later one is linked over the
// earlier, must not turn the mark of a folder into something a later viewer refuses.
TEST_F(StartupTest, ABookCannotPlantTheInUseMarker) {
    testing::TempFolder base;
    support::RemovePrivateFolder(state.TempFolder);
    state.TempFolder = base / "vellumark-book01/";
    std::filesystem::create_directory(state.TempFolder);
    support::UniqueFd lock = support::MarkFolderInUse(state.TempFolder);
    ASSERT_TRUE(lock.Valid());
    WriteBook({{"index.html", "<img src=.Vellumark-In-Use>"},
               {support::EarlierFolderInUseMarker, "planted"},
               {".VELLUMARK-IN-USE", "planted"},
               {".vellumark\\in-use", "planted"},
               {".VELLUMARK\\IN-USE", "planted"}});

    Form().FormCreate();
    ASSERT_EQ(browser.navigated, std::vector<std::string>{Private("index.html")});
    Form().WebBrowser_V11NavigateComplete(Private("index.html"));
    EXPECT_TRUE(support::RemoveStaleViewerFolders(base.path()).empty()) << "its viewer still runs";

    // The list of pages waits for the rest of the book, which the first page's load set going:
    // nothing is written into the folder once the viewer is killed.
    Form().FindInPages1Click();
    lock.Reset(); // the viewer is killed
    EXPECT_EQ(support::RemoveStaleViewerFolders(base.path()), std::vector<std::string>{"vellumark-book01"});
    EXPECT_FALSE(std::filesystem::exists(state.TempFolder));
    Form().FormDestroy();
}

TEST_F(StartupTest, SelectionSwitchedOffReachesMenuAndPage) {
    WriteBook({{"KESTRA.CFG", "[Security]\nSelect=0\nPrinting=0\n"}, {"index.html", "p"}});
    Form().FormCreate();
    EXPECT_FALSE(window.menuEnabled[ui::MenuItem::SelectAll1]);
    EXPECT_FALSE(window.menuEnabled[ui::MenuItem::CopytoClipboard1]);
    EXPECT_FALSE(browser.selectionEnabled);
    EXPECT_FALSE(state.PrintingAllowed);
    Form().FormDestroy();
}

TEST_F(StartupTest, ProtectedPagesAreShownReadableAndPutBackAfterLoading) {
    const std::string plain = "<html>\r\n<p>secret words</p>\r\n</html>\r\n";
    const std::string stored = protect::EncryptPageBytes(plain);
    WriteBook({{"index.html", stored}, {"pic.gif", "GIF"}});
    Form().FormCreate();
    const std::string page = Private("index.html");
    Form().WebBrowser_V11BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), plain);
    Form().WebBrowser_V11BeforeNavigate(Private("pic.gif"));
    Form().WebBrowser_V11NavigateComplete(page);
    EXPECT_EQ(ReadFile(page), stored);

    // A load that fails puts the stored bytes back too.
    Form().WebBrowser_V11BeforeNavigate(page);
    Form().WebBrowser_V11NavigateError(page);
    EXPECT_EQ(ReadFile(page), stored);
    Form().FormDestroy();
}

// A decrypted page goes back on disk once its time is up, whatever the page does: here the view
// starts and never reports the page parsed, loaded or failed. The view's timer wakes the logic at
// the deadline it was given; an early wake leaves the page readable.
TEST_F(StartupTest, ADecryptedPageGoesBackOnDiskOnceItsDeadlinePasses) {
    const std::string plain = "<html>\r\n<p>secret words</p>\r\n</html>\r\n";
    const std::string stored = protect::EncryptPageBytes(plain);
    WriteBook({{"index.html", stored}});
    auto now = std::chrono::steady_clock::now();
    clock = [&now] { return now; };
    Form().FormCreate();
    const std::string page = Private("index.html");
    Form().WebBrowser_V11BeforeNavigate(page);
    Form().WebBrowser_V11DocumentCommitted(page);
    ASSERT_EQ(ReadFile(page), plain);
    ASSERT_FALSE(browser.readDeadlines.empty());
    const auto due = browser.readDeadlines.back();
    EXPECT_LE(due, protect::ReadablePageLimit);

    now += due - std::chrono::milliseconds(1);
    Form().WebBrowser_V11ReadDeadlinePassed();
    EXPECT_EQ(ReadFile(page), plain) << "woken before its time";
    now += std::chrono::milliseconds(1);
    Form().WebBrowser_V11ReadDeadlinePassed();
    EXPECT_EQ(ReadFile(page), stored);
    Form().FormDestroy();
}

// The page view reports through the events interface alone; each event runs its browser handler.
TEST_F(StartupTest, ThePageViewsEventsRunTheBrowserHandlers) {
    const std::string plain = "<html>\r\n<p>secret words</p>\r\n</html>\r\n";
    const std::string stored = protect::EncryptPageBytes(plain);
    WriteBook({{"index.html", stored}});
    Form().FormCreate();
    browser_control::BrowserEvents& events = Form();
    const std::string page = Private("index.html");

    events.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), plain);
    // The view is asked to wake the logic when the page is due back, whatever the page does: while
    // the view is starting, at the starting limit; once it shows a document, much sooner.
    ASSERT_EQ(browser.readDeadlines.size(), 1U);
    EXPECT_GT(browser.readDeadlines.back(), protect::ReadablePageLimit);
    EXPECT_LE(browser.readDeadlines.back(), protect::StartingBrowserLimit);
    events.DocumentCommitted(page);
    ASSERT_EQ(browser.readDeadlines.size(), 2U);
    EXPECT_GT(browser.readDeadlines.back().count(), 0);
    EXPECT_LE(browser.readDeadlines.back(), protect::ReadablePageLimit);
    browser.readDeadlines.erase(browser.readDeadlines.begin());
    // Woken early (a deadline of an earlier page), it leaves the page readable and asks again.
    events.ReadDeadlinePassed();
    EXPECT_EQ(ReadFile(page), plain);
    ASSERT_EQ(browser.readDeadlines.size(), 2U);
    EXPECT_LE(browser.readDeadlines.back(), browser.readDeadlines.front());
    events.DocumentParsed(page);
    EXPECT_EQ(ReadFile(page), stored);
    // Nothing readable is left: waking again asks for no further deadline.
    events.ReadDeadlinePassed();
    EXPECT_EQ(browser.readDeadlines.size(), 2U);

    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "load failed" : "load finished");
        events.BeforeNavigate(page);
        EXPECT_EQ(ReadFile(page), plain);
        failed ? events.LoadFailed(page) : events.LoadFinished(page);
        EXPECT_EQ(ReadFile(page), stored);
    }

    // The viewer has one page area: a page meant for a new window opens in it.
    EXPECT_TRUE(events.NewWindowRequested(page));
    Form().FormDestroy();
}

TEST_F(StartupTest, TheEndOfAnEarlierLoadLeavesANewerProtectedPageReadable) {
    const std::string plain = "<html>\r\n<p>secret words</p>\r\n</html>\r\n";
    const std::string stored = protect::EncryptPageBytes(plain);
    WriteBook({{"index.html", "<img src=\"never.gif\">\r\n"}, {"enc.html", stored}});
    Form().FormCreate();
    const std::string slow = Private("index.html");
    const std::string page = Private("enc.html");
    Form().WebBrowser_V11BeforeNavigate(slow);
    Form().WebBrowser_V11BeforeNavigate(page);
    // The slow page's load is cancelled by the new navigation and says so only now.
    Form().WebBrowser_V11NavigateError(slow);
    EXPECT_EQ(ReadFile(page), plain);
    Form().WebBrowser_V11DocumentParsed(page);
    EXPECT_EQ(ReadFile(page), stored);
    Form().FormDestroy();
}

} // namespace
} // namespace vellumark::app
