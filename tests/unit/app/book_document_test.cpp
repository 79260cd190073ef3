#include "app/book_document.h"

#include "app/viewer_fixture.h"
#include "test_support/temp_dir.h"
#include "test_support/zip_builder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace vellumark::app {
namespace {

using Calls = std::vector<std::string>;

// Book files in their two forms, and files that are none, in a folder of their own.
class BookDocumentTest : public testing::ViewerFixture {
protected:
    BookDocumentTest() {
        const std::string archive = testing::BuildZip(
            {testing::DeflatedEntry("index.html", "<p>book</p>"), testing::StoredEntry("KESTRA.CFG", "")});
        // The program part is never run, whatever it holds: here a script that would leave a mark.
        programBook = files.Write("book", "#!/bin/sh\ntouch ran\n" + testing::FakeProgramBytes() + archive);
        ::chmod(programBook.c_str(), 0755);
        archiveBook = files.Write("book.vmbook", archive);
        page = files.Write("page.html", "<p>a page</p>");
        // A ZIP whose first entry is stored carries no book signature: it is shown, not opened.
        plainZip = files.Write("plain.zip", testing::BuildZip({testing::StoredEntry("a.txt", "a")}));
        std::filesystem::create_directory(files / "folder.vmbook");
        ::mkfifo((files / "fifo.vmbook").c_str(), 0600);
    }
    testing::TempFolder files;
    std::string programBook, archiveBook, page, plainZip;
};

TEST_F(BookDocumentTest, BookFilesAreTheProgramFormAndTheArchiveAloneAndNothingElse) {
    struct Case {
        std::string name;
        std::string book; // the full path the book is known by; empty: no book
    } cases[] = {
        {programBook, programBook},
        {archiveBook, archiveBook},
        {page, ""},
        {plainZip, ""},
        {files / "folder.vmbook", ""},
        {files / "fifo.vmbook", ""}, // never opened, so it cannot hold the viewer
        {files / "missing.vmbook", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BookFileAt(c.name), c.book);
    }
    // Relative names count from the current directory, and a link leads to the one book it names.
    std::filesystem::current_path(files.path());
    EXPECT_EQ(BookFileAt("book.vmbook"), archiveBook);
    std::filesystem::create_symlink(archiveBook, files / "link.vmbook");
    EXPECT_EQ(BookFileAt(files / "link.vmbook"), archiveBook);
    EXPECT_FALSE(std::filesystem::exists(files / "ran"));
}

TEST_F(BookDocumentTest, TheFirstArgumentOpensABookAndTheRestAreItsOwn) {
    struct Case {
        const char* what;
        Calls arguments;
        std::string book;
        Calls rest;
    } cases[] = {
        {"a book alone", {archiveBook}, archiveBook, {}},
        {"a book and a file in it", {programBook, "chapters/one.htm"}, programBook, {"chapters/one.htm"}},
        {"a page", {page}, "", {page}},
        {"a page, then a book", {page, archiveBook}, "", {page, archiveBook}},
        {"nothing", {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto command = FindBookOnCommandLine(c.arguments);
        EXPECT_EQ(command.bookFile, c.book);
        EXPECT_EQ(command.arguments, c.rest);
    }
}

// Given as a document, the book is read as it reads itself: its archive found behind the program
// part it carries, its first page shown.
TEST_F(BookDocumentTest, ABookFileGivenToTheViewerOpensAsTheBook) {
    for (const std::string& book : {programBook, archiveBook}) {
        SCOPED_TRACE(book);
        StartAnotherViewer();
        browser.navigated.clear();
        state.Extraction.SourceExe = book;
        state.Extraction.SourceIsBookFile = true;
        Form().FormCreate();
        EXPECT_TRUE(boxes.shown.empty()) << BoxTexts().front();
        EXPECT_EQ(browser.navigated, Calls{Private("index.html")});
        EXPECT_EQ(testing::ReadFile(Private("index.html")), "<p>book</p>");
    }
    EXPECT_FALSE(std::filesystem::exists(files / "ran"));
}

// Open and a drop open a book file in a window of its own, and show every other file here.
TEST_F(BookDocumentTest, OpenAndDropOpenBooksInAWindowOfTheirOwn) {
    dialogs.openAnswers = {programBook, page};
    Form().Open1Click();
    Form().Open1Click();
    EXPECT_EQ(window.bookWindows, Calls{programBook});
    EXPECT_EQ(browser.navigated, Calls{page});

    window.bookWindows.clear();
    browser.navigated.clear();
    // Last dropped first, as every drop: the page, then the book, then the link to the other book.
    std::filesystem::create_symlink(archiveBook, files / "link.vmbook");
    Form().mdDropFiles1FilesDroped({files / "link.vmbook", archiveBook, page});
    EXPECT_EQ(browser.navigated, Calls{page});
    EXPECT_EQ(window.bookWindows, (Calls{archiveBook, archiveBook}));
    EXPECT_FALSE(std::filesystem::exists(files / "ran"));
}

} // namespace
} // namespace vellumark::app
