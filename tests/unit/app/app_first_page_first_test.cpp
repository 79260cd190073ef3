// A big book's first page does not wait for the whole book: start-up writes what the page needs,
// the rest follows once the page has loaded, and whatever needs more of the book waits for it.
#include "app/viewer_fixture.h"
#include "support/files.h"
#include "test_support/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace vellumark::app {
namespace {

using testing::ReadFile;

class FirstPageFirstTest : public testing::ViewerFixture {
protected:
    void WriteStagedBook() {
        WriteBook(
            {{"KESTRA.CFG", "[HTML]\r\nFirst=docs/start.htm\r\n[Buttons]\r\nHomeNoFocus=pics\\HOME.BMP\r\n"},
             {"docs/start.htm",
              "<link rel=\"stylesheet\" href=\"Look.CSS\"><img src=\"../art/logo.gif\"><frameset>"
              "<frame src=\"side.htm\"></frameset><a href=\"later.htm\">later</a>"},
             {"docs/look.css", "body { background: url(paper.png) }"},
             {"docs/paper.png", "png"},
             {"docs/side.htm", "<img src=side.gif>"},
             {"docs/side.gif", "gif"},
             {"art/logo.gif", "gif"},
             {"docs/later.htm", "<p>later</p>"},
             {"docs/LATER.HTM", "<p>LATER, stored last</p>"},
             {"other/page.htm", "<p>other</p>"},
             {"home.bmp", testing::TestPicture("core.bmp")}});
    }

    bool Written(const std::string& name) const { return support::FileExists(Private(name)); }
};

TEST_F(FirstPageFirstTest, TheFirstPageHasWhatItLoadsAndNothingMore) {
    WriteStagedBook();
    Form().FormCreate();
    EXPECT_EQ(browser.navigated, std::vector<std::string>{Private("docs/start.htm")});
    for (const char* name : {"KESTRA.CFG", "docs/start.htm", "docs/look.css", "docs/paper.png",
                             "docs/side.htm", "docs/side.gif", "art/logo.gif", "home.bmp"}) {
        EXPECT_TRUE(Written(name)) << name;
    }
    EXPECT_TRUE(Written("docs/Look.CSS")) << "reached in the letter case the page uses";
    for (const char* name : {"docs/later.htm", "docs/LATER.HTM", "other/page.htm"}) {
        EXPECT_FALSE(Written(name)) << name << " waits until the first page has loaded";
    }
    EXPECT_TRUE(state.Extraction.ExtractedFileList.size() == 11u) << "every name is known at once";

    // A link followed before the rest is written finds its page, in the spelling stored last.
    Form().WebBrowser_V11BeforeNavigate(Private("docs/later.htm"));
    EXPECT_TRUE(ReadFile(Private("docs/later.htm")).starts_with("<p>LATER, stored last</p>"));

    Form().WebBrowser_V11NavigateComplete(Private("docs/start.htm"));
    Form().Search1Click();
    EXPECT_EQ(search.shown, 1);
    EXPECT_TRUE(Written("other/page.htm")) << "the search waits for the whole book";
    Form().FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(state.TempFolder));
}

// Each of these needs files of the rest: it waits for the whole book, even when the first page never
// finished loading (the rest is then started on the spot).
TEST_F(FirstPageFirstTest, WhatNeedsTheRestWaitsForTheWholeBook) {
    struct Case {
        const char* what;
        std::function<void(TForm1&)> act;
    } cases[] = {
        {"the search", [](TForm1& form) { form.Search1Click(); }},
        {"find again", [](TForm1& form) { form.RepeatFind(); }},
        {"the list of pages", [](TForm1& form) { form.FindInPages1Click(); }},
        {"the Open dialog", [](TForm1& form) { form.Open1Click(); }},
        {"a file handed over", [this](TForm1& form) { form.OpenHandedOverFile(Private("other/page.htm")); }},
        {"a dropped file",
         [this](TForm1& form) { form.mdDropFiles1FilesDroped({Private("other/page.htm")}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAnotherViewer();
        WriteStagedBook();
        Form().FormCreate();
        ASSERT_FALSE(Written("other/page.htm"));
        c.act(Form());
        EXPECT_TRUE(Written("other/page.htm"));
        EXPECT_TRUE(std::filesystem::is_symlink(Private("docs/later.htm")))
            << "an older spelling leads to the latest once the whole book is written";
        Form().FormDestroy();
    }
}

// A file of the book that a page asks for by a name no scan could foresee (a script built it) and
// that was not written yet: its failed load writes it, in the spelling asked for, and the page loads
// again once it has loaded; once only for each file, and never for a file the book lacks.
TEST_F(FirstPageFirstTest, AFailedLoadOfAFileOfTheBookLoadsThePageAgain) {
    WriteBook({{"index.html", "<script>img.src = 'pic' + '.png'</script>"},
               {"pic.png", "png"},
               {"late.png", "png"},
               {"other/page.htm", "<p>other</p>"}});
    Form().FormCreate();
    ASSERT_FALSE(Written("pic.png"));
    const auto reloads = [this] { return std::count(browser.calls.begin(), browser.calls.end(), "Reload"); };

    Form().WebBrowser_V11DocumentCommitted(Private("index.html"));
    Form().WebBrowser_V11FileLoadFailed(Private("PIC.png"));
    EXPECT_TRUE(Written("pic.png"));
    EXPECT_TRUE(Written("PIC.png")) << "reached in the spelling the script used";
    EXPECT_EQ(reloads(), 0) << "the page loads again once it has loaded";
    Form().WebBrowser_V11FileLoadFailed(Private("missing.png"));
    Form().WebBrowser_V11NavigateComplete(Private("index.html"));
    EXPECT_EQ(reloads(), 1);

    // After its load, a failure loads the page again at once; a file the book lacks never does, and
    // a file that failed before does not again.
    Form().WebBrowser_V11DocumentCommitted(Private("index.html"));
    Form().WebBrowser_V11NavigateComplete(Private("index.html"));
    Form().WebBrowser_V11FileLoadFailed(Private("PIC.png"));
    Form().WebBrowser_V11FileLoadFailed(Private("missing.png"));
    Form().WebBrowser_V11FileLoadFailed("/elsewhere/late.png");
    EXPECT_EQ(reloads(), 1);
    Form().WebBrowser_V11FileLoadFailed(Private("late.png"));
    EXPECT_EQ(reloads(), 2);
    EXPECT_TRUE(Written("late.png"));
    Form().FormDestroy();
}

// A viewer closed while the rest is written stops writing and leaves nothing behind.
TEST_F(FirstPageFirstTest, ClosingDuringTheRestRemovesEverything) {
    std::vector<std::pair<std::string, std::string>> files{{"index.html", "<p>first</p>"}};
    for (int i = 0; i < 200; ++i) {
        files.emplace_back("part" + std::to_string(i % 9) + "/page" + std::to_string(i) + ".htm",
                           std::string(std::size_t{64} * 1024, static_cast<char>('a' + i % 26)));
    }
    WriteBook(files);
    Form().FormCreate();
    Form().WebBrowser_V11NavigateComplete(Private("index.html"));
    Form().FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(state.TempFolder));
}

// Closing stops writing the rest of the book: nothing is written once the close has returned, and
// an entry the rest had not reached is never written. The folder is left to its caller here, as
// the viewer leaves it, so what the rest wrote stays to be seen. Two big entries come before the
// late one, so the rest is still writing when the close comes.
TEST_F(FirstPageFirstTest, ClosingStopsWritingTheRestOfTheBook) {
    WriteBook({{"index.html", "<p>first</p>"},
               {"zeros0.bin", std::string(std::size_t{32} << 20, '\0')},
               {"zeros1.bin", std::string(std::size_t{32} << 20, '\0')},
               {"late.htm", "<p>late</p>"}});
    state.CallerRemovesTempFolder = true;
    Form().FormCreate();
    Form().WebBrowser_V11NavigateComplete(Private("index.html"));
    Form().FormDestroy();
    const std::vector<std::string> closed = testing::ListTree(state.TempFolder);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(testing::ListTree(state.TempFolder), closed) << "written after the close";
    form.reset();
    EXPECT_FALSE(Written("late.htm"));
}

} // namespace
} // namespace vellumark::app
