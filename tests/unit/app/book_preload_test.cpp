/*
 * Checks BookPreload, which extracts a book into its private folder ahead of the form, and
 * ReportPreparation, which turns the prepared result into message boxes. Through the viewer
 * fixture, the preload is handed to the form before FormCreate takes it. FormCreate must then show
 * the same caption, pages and boxes, in the same order, as an ordinary start-up. FormDestroy
 * removes the private folder even when FormCreate never ran. Used alone, Take hands the extraction
 * over once, and the problems it gathered appear only when ReportPreparation shows them.
 */
#include "app/book_preload.h"

#include "app/path_checks.h"
#include "app/viewer_fixture.h"
#include "test_support/case_names.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellumark::app {
namespace {

// Start-up as the viewer runs it: the book's preparation started first, taken by FormCreate.
class BookPreloadTest : public testing::ViewerFixture {
protected:
    // Must run before FormCreate: the preload starts from the extraction source and private folder
    // the fixture has set up.
    void StartPreload() {
        Form().UsePreload(std::make_unique<BookPreload>(state.Extraction, state.TempFolder));
    }

    // Each box as title|text with the text cut at its first " - ", so trailing detail cannot break
    // the comparison: "File not found - x" gives "Error|File not found". With no " - " the whole
    // text is kept.
    std::vector<std::string> BoxTitlesAndTexts() const {
        std::vector<std::string> shown;
        for (const auto& box : boxes.shown) {
            shown.push_back(box.title + "|" + box.text.substr(0, box.text.find(" - ")));
        }
        return shown;
    }
};

struct PreloadCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string caption;
    std::vector<std::string> navigated; // inside the private folder
    std::vector<std::string> boxes;     // title|text up to " - "
};

// Gives gtest the case's name in failure output instead of its file contents.
void PrintTo(const PreloadCase& c, std::ostream* os) {
    *os << c.name;
}

class PreparedStartUp : public BookPreloadTest, public ::testing::WithParamInterface<PreloadCase> {};

TEST_P(PreparedStartUp, ShowsWhatStartUpWouldHaveShownInItsOrder) {
    const PreloadCase& c = GetParam();
    SCOPED_TRACE(c.name);
    WriteBook(c.files);
    StartPreload();
    Form().FormCreate();
    EXPECT_EQ(window.caption, c.caption);
    std::vector<std::string> expectedPages;
    for (const auto& page : c.navigated) {
        expectedPages.push_back(Private(page));
    }
    EXPECT_EQ(browser.navigated, expectedPages);
    EXPECT_EQ(BoxTitlesAndTexts(), c.boxes);
    EXPECT_FALSE(state.Extraction.ExtractedFileList.empty());
    // Copied before FormDestroy so the path can still be checked afterwards.
    const std::string privateFolder = state.TempFolder;
    Form().FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(privateFolder));
}

// In the second book the nameless entry comes before lost.htm, which is never extracted, so the
// archive box precedes the missing page's. In the third, the lower-case kestra.cfg stored last
// replaces KESTRA.CFG, and its caption is shown.
INSTANTIATE_TEST_SUITE_P(
    Books, PreparedStartUp,
    ::testing::Values(PreloadCase{"a sound book opens on its configured page",
                                  {{"KESTRA.CFG",
                                    "[Window]\r\nCaption=My Book\r\n[HTML]\r\nFirst=start.htm\r\n"},
                                   {"docs/start.htm", "<p>start</p>"}},
                                  "My Book",
                                  {"docs/start.htm"},
                                  {}},
                      PreloadCase{"the extraction's box comes before the missing page's",
                                  {{"KESTRA.CFG", "[Window]\r\nCaption=Cut\r\n[HTML]\r\nFirst=lost.htm\r\n"},
                                   {"", "no name"},
                                   {"lost.htm", "<p>never extracted</p>"}},
                                  "Cut",
                                  {},
                                  {"Archive error..|Error retreiving filename.", "Error|File not found"}},
                      PreloadCase{"the configuration is read after the letter-case links are made",
                                  {{"KESTRA.CFG", "[Window]\r\nCaption=Overwritten\r\n"},
                                   {"kestra.cfg", "[Window]\r\nCaption=Stored last\r\n"},
                                   {"index.html", "<p>index</p>"}},
                                  "Stored last",
                                  {"index.html"},
                                  {}}),
    [](const auto& info) { return testing::TestNameOf(info.param.name); });

// FormDestroy without FormCreate still waits for the preparation and then removes the folder it
// wrote; the nameless entry's problem is never shown.
TEST_F(BookPreloadTest, AShutdownBeforeStartUpWaitsForThePreparationAndRemovesWhatItWrote) {
    WriteBook({{"index.html", "<p>index</p>"}, {"", "no name"}});
    StartPreload();
    const std::string privateFolder = state.TempFolder;
    Form().FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(privateFolder));
    // The book was never opened: its boxes are not shown either.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(BookPreload, ShowsNothingItselfAndHandsTheExtractionAndItsProblemsOver) {
    testing::TempFolder books;
    testing::TempFolder extracted;
    books.Write("book.zip",
                testing::BuildZip({testing::DeflatedEntry("one.htm", "1"), testing::StoredEntry("", "x")}));
    archive::ExtractionState source;
    source.SourceExe = books / "book.zip";
    BookPreload preload(source, extracted.path());

    testing::FakeMessageBox boxes;
    archive::ExtractionState taken;
    // Take moves the extraction into taken, while the problem stays in the returned book until
    // ReportPreparation shows it. With no KESTRA.CFG, the first page is index.html.
    const PreparedBook book = preload.Take(taken);
    ReportPreparation(book, boxes);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error retreiving filename.");
    EXPECT_EQ(taken.ExtractedFileList, std::vector<std::string>{extracted / "one.htm"});
    EXPECT_EQ(taken.ExtractRoot, extracted.path());
    EXPECT_NE(book.references, nullptr);
    EXPECT_EQ(book.config.firstPage, "index.html");
    // A second Take throws: the preparation can be handed over once only.
    EXPECT_THROW(preload.Take(taken), std::logic_error);
}

// What went wrong is told in the order it happened: every extraction problem with its own title,
// then the error of a later step.
TEST(ReportPreparation, ShowsTheProblemsInTheirOrderThenThrowsTheLaterError) {
    using Kind = archive::ExtractionProblem::Kind;
    // Boxes follow the order of the problems, each kind with its own title; only after them is the
    // stored failure rethrown.
    PreparedBook book;
    book.extraction.problems = {{Kind::EntryNotClosed, "sub/a.htm", "a.htm"},
                                {Kind::EntryNameMissing, "", "Error retreiving filename."}};
    book.failure = std::make_exception_ptr(std::runtime_error("unreadable picture"));
    testing::FakeMessageBox boxes;
    EXPECT_THROW(ReportPreparation(book, boxes), std::runtime_error);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].title + "|" + boxes.shown[0].text, "Error Closing...|a.htm");
    EXPECT_EQ(boxes.shown[1].title + "|" + boxes.shown[1].text, "Archive error..|Error retreiving filename.");
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.kind, ui::MessageKind::Error);
        EXPECT_EQ(box.buttons, ui::MessageButtons::Ok);
    }

    PreparedBook unreadable;
    // An extraction error is shown under the title Error, and nothing is thrown.
    unreadable.extractionError = "Cannot open the extraction folder /x/";
    testing::FakeMessageBox other;
    ReportPreparation(unreadable, other);
    ASSERT_EQ(other.shown.size(), 1u);
    EXPECT_EQ(other.shown[0].title, "Error");
}

} // namespace
} // namespace vellumark::app
