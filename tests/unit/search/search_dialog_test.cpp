#include "search/tform2.h"

#include "fakes/fake_browser_control.h"
#include "fakes/fake_message_box.h"
#include "fakes/fake_search_dialog_view.h"
#include "support/paths.h"
#include "test_support/reference_find_pattern.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

namespace vellumark::search {
namespace {

// A dialog over a real extracted book: pages written to a scratch folder, listed in archive
// order.
struct SearchFixture {
    SearchFixture() : form(view, boxes, browser, files) {}

    std::string Add(const std::string& name, const std::string& bytes) {
        files.push_back(folder.Write(name, bytes));
        return files.back();
    }
    // Types the phrase as the reader does: every change resets the position.
    void Type(const std::string& phrase) {
        view.phrase = phrase;
        form.Edit1Change();
    }
    // One click on the find button; the page shown, or "" with the "No more pages." box.
    std::string Find() {
        const std::size_t navigated = browser.navigated.size();
        const std::size_t shown = boxes.shown.size();
        form.Button1Click();
        if (browser.navigated.size() > navigated) {
            EXPECT_EQ(boxes.shown.size(), shown);
            return browser.navigated.back();
        }
        EXPECT_EQ(boxes.shown.size(), shown + 1);
        EXPECT_EQ(boxes.shown.back().text, "No more pages.");
        EXPECT_EQ(boxes.shown.back().title, "Information");
        EXPECT_EQ(boxes.shown.back().kind, ui::MessageKind::Information);
        EXPECT_EQ(boxes.shown.back().buttons, ui::MessageButtons::Ok);
        return "";
    }

    testing::TempDir folder;
    std::vector<std::string> files;
    testing::FakeSearchDialogView view;
    testing::FakeMessageBox boxes;
    testing::FakeBrowserControl browser;
    TForm2 form;
};

TEST(SearchDialog, FindsPagesOneAfterTheOtherThenSaysNoMorePages) {
    SearchFixture f;
    const std::string intro = f.Add("book/intro.htm", "<p>The Lighthouse keeper</p>");
    f.Add("book/plain.htm", "<p>nothing here</p>");
    const std::string notes = f.Add("book/notes.txt", "lighthouse notes");
    f.form.ShowSearchDialog();
    EXPECT_EQ(f.view.findCaption, "Find Page Containing");
    f.Type("lighthouse");

    EXPECT_EQ(f.Find(), intro);
    EXPECT_EQ(f.form.SearchIndex, 1);
    EXPECT_EQ(f.view.findCaption, "Find Next");
    EXPECT_EQ(f.view.status, "Searching INTRO.HTM...");

    EXPECT_EQ(f.Find(), notes);
    EXPECT_EQ(f.form.SearchIndex, 3);
    EXPECT_EQ(f.view.statusHistory,
              (std::vector<std::string>{"Searching INTRO.HTM...", "Searching PLAIN.HTM...",
                                        "Searching NOTES.TXT..."}));

    // The end: no wrap-around, and the position stays where it was.
    EXPECT_EQ(f.Find(), "");
    EXPECT_EQ(f.view.status, "");
    EXPECT_EQ(f.form.SearchIndex, 3);
    EXPECT_EQ(f.view.findCaption, "Find Next");
    EXPECT_EQ(f.Find(), "");

    // Any change of the phrase starts over at the first page.
    f.Type("lighthouse ");
    f.Type("lighthouse");
    EXPECT_EQ(f.form.SearchIndex, 0);
    EXPECT_EQ(f.Find(), intro);
}

// The walk holds the interface thread: once the viewer is asked to end it stops at the next page,
// without a box and without showing anything, instead of reading the rest of the book first.
TEST(SearchDialog, AWalkStopsOnceTheViewerIsEnding) {
    testing::TempDir folder;
    std::vector<std::string> files;
    files.reserve(51);
    for (int page = 0; page < 50; ++page) {
        files.push_back(folder.Write("book/p" + std::to_string(page) + ".htm", "<p>nothing</p>"));
    }
    files.push_back(folder.Write("book/last.htm", "<p>lighthouse</p>"));
    testing::FakeSearchDialogView view;
    testing::FakeMessageBox boxes;
    testing::FakeBrowserControl browser;
    int asked = 0;
    TForm2 form(view, boxes, browser, files, [&] { return ++asked > 10; });
    view.phrase = "lighthouse";
    form.Edit1Change();
    form.Button1Click();
    EXPECT_EQ(asked, 11);
    EXPECT_EQ(view.statusHistory.size(), 10u); // ten pages searched, no more
    EXPECT_TRUE(browser.navigated.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form.SearchIndex, 0);
}

TEST(SearchDialog, ShowingAgainKeepsPhraseAndPositionButResetsTheCaption) {
    SearchFixture f;
    f.Add("a.htm", "match");
    const std::string second = f.Add("b.htm", "match");
    int round = 0;
    f.view.whileShown = [&] {
        if (round++ == 0) {
            f.Type("MATCH");
            f.Find();
            f.form.Button3Click();
        }
    };
    f.form.ShowSearchDialog(); // from the toolbar button
    EXPECT_EQ(f.view.closeCount, 1);
    EXPECT_EQ(f.view.findCaption, "Find Next");
    f.form.ShowSearchDialog(); // from the menu: the same dialog
    EXPECT_EQ(f.view.showCount, 2);
    EXPECT_EQ(f.view.findCaption, "Find Page Containing");
    EXPECT_EQ(f.view.phrase, "MATCH");
    EXPECT_EQ(f.form.SearchIndex, 1);
    EXPECT_EQ(f.Find(), second);
}

TEST(SearchDialog, IsCentredAcrossTheScreen150PixelsFromTheTop) {
    SearchFixture f;
    f.view.screenWidth = 1023;
    f.view.dialogWidth = 429;
    f.form.FormShow();
    EXPECT_EQ(f.view.left, 1023 / 2 - 429 / 2);
    EXPECT_EQ(f.view.top, 150);
}

// Which entries a find looks at, and what counts as a match.
TEST(SearchDialog, MatchRules) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> pages; // name, bytes
        std::string phrase;
        int expectedPage; // index into pages, -1 for "No more pages."
    } cases[] = {
        {"small letters find capitals", {{"a.htm", "THE KEEPER"}}, "keeper", 0},
        {"capitals find small letters", {{"a.htm", "the keeper"}}, "KEEPER", 0},
        {"mixed case", {{"a.htm", "the KeEpEr"}}, "kEePeR", 0},
        {"phrase at the first byte", {{"a.htm", "keeper at the start"}}, "keeper", 0},
        {"markup counts like text", {{"a.htm", "<b class=\"x\">"}}, "class=", 0},
        {"the last entry is searched", {{"a.htm", "no"}, {"b.htm", "no"}, {"c.txt", "yes"}}, "yes", 2},
        {"empty phrase matches nothing", {{"a.htm", "anything"}}, "", -1},
        {"a phrase of 255 bytes matches nothing",
         {{"a.htm", std::string(600, 'k')}},
         std::string(255, 'k'),
         -1},
        {"a phrase of 254 bytes can match", {{"a.htm", std::string(600, 'k')}}, std::string(254, 'k'), 0},
        {"pictures are skipped", {{"pic.gif", "keeper"}, {"b.htm", "keeper"}}, "keeper", 1},
        {"the configuration is skipped", {{"KESTRA.CFG", "keeper"}}, "keeper", -1},
        {".HTM in a folder name counts", {{"pics.htm/logo.gif", "GIF89a keeper"}}, "keeper", 0},
        {".htm inside the name counts", {{"index.html", "keeper"}}, "keeper", 0},
        {"letter case of the extension", {{"READ.TxT", "keeper"}}, "keeper", 0},
        {"scrambled bytes are not text", {{"locked.htm", "\x8a\xb3\xc0\xd1"}}, "keeper", -1},
        // "caf\xC3\xA9" is "café" typed in UTF-8; "caf\xE9" is how a page written on Windows stores it.
        {"a typed letter finds its code-page byte", {{"a.htm", "<p>Le caf\xE9 noir</p>"}}, "caf\xC3\xA9", 0},
        {"a typed letter finds itself in UTF-8", {{"a.htm", "<p>Le caf\xC3\xA9 noir</p>"}}, "caf\xC3\xA9", 0},
        {"the code-page form wants the same letter",
         {{"a.htm", "<p>Le caf\xE8 noir</p>"}},
         "caf\xC3\xA9",
         -1},
        {"a letter the code page lacks is looked for in UTF-8 alone",
         {{"a.htm", "caf\xC4\x81"}, {"b.htm", "caf?"}},
         "caf\xC4\x81",
         0},
        {"phrase across the 255-byte window edge",
         {{"a.htm", std::string(250, '.') + "keeper"}},
         "keeper",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SearchFixture f;
        std::vector<std::string> paths;
        for (const auto& [name, bytes] : c.pages) {
            paths.push_back(f.Add(name, bytes));
        }
        f.Type(c.phrase);
        EXPECT_EQ(f.Find(), c.expectedPage < 0 ? "" : paths[static_cast<std::size_t>(c.expectedPage)]);
    }
}

TEST(SearchDialog, MissingFilesAreSkippedAndAnEmptyBookHasNoPages) {
    SearchFixture f;
    EXPECT_EQ(f.Find(), "");
    EXPECT_TRUE(f.view.statusHistory.back().empty());

    f.files.push_back(f.folder / "gone.htm");
    const std::string found = f.Add("here.htm", "keeper");
    f.Type("keeper");
    EXPECT_EQ(f.Find(), found);
    EXPECT_EQ(f.form.SearchIndex, 2);
}

TEST(SearchDialog, FoundPagesGoStraightToTheBrowser) {
    SearchFixture f;
    const std::string page = f.Add("a.htm", "keeper");
    f.Type("keeper");
    f.Find();
    EXPECT_EQ(f.browser.calls, (std::vector<std::string>{"Navigate " + page, "ShowPhrase keeper"}));
}

TEST(SearchDialog, ABrowserRefusalKeepsCaptionAndPosition) {
    SearchFixture f;
    f.Add("a.htm", "keeper");
    f.Type("keeper");
    f.browser.failNext = true;
    EXPECT_THROW(f.form.Button1Click(), std::runtime_error);
    EXPECT_EQ(f.form.SearchIndex, 0);
    EXPECT_EQ(f.view.findCaption, "");
    EXPECT_TRUE(f.boxes.shown.empty());
}

TEST(SearchDialog, RepeatFindWithoutAPhraseShowsTheDialog) {
    SearchFixture f;
    f.Add("a.htm", "keeper");
    f.form.RepeatFind();
    EXPECT_EQ(f.view.showCount, 1);
    EXPECT_TRUE(f.browser.calls.empty());
    EXPECT_TRUE(f.boxes.shown.empty());
}

// The find button and a repeated find from the main window share one phrase and one position.
TEST(SearchDialog, RepeatFindGoesOnFromTheDialogsPositionWithoutShowingIt) {
    SearchFixture f;
    const std::string first = f.Add("a.htm", "keeper");
    f.Add("b.htm", "nothing");
    const std::string second = f.Add("c.txt", "KEEPER");
    f.Type("keeper");
    EXPECT_EQ(f.Find(), first);
    f.browser.calls.clear();
    f.form.RepeatFind();
    EXPECT_EQ(f.browser.calls, (std::vector<std::string>{"Navigate " + second, "ShowPhrase keeper"}));
    EXPECT_EQ(f.form.SearchIndex, 3);
    f.form.RepeatFind();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown.back().text, "No more pages.");
    EXPECT_EQ(f.view.showCount, 0);
    // A new phrase typed into the dialog starts again at the first page.
    f.Type("nothing");
    f.form.RepeatFind();
    EXPECT_EQ(f.browser.navigated.back(), f.files[1]);
}

// Over random books, the pages a run of finds shows are exactly those the plain window walk finds
// the phrase in, in list order.
TEST(SearchDialog, AgreesWithTheWindowWalkOnRandomBooks) {
    std::mt19937 random(4303);
    const std::string alphabet = "aAbBkK<> .";
    const char* names[] = {".htm", ".TXT", ".gif", ".html", ".cfg"};
    for (int book = 0; book < 40; ++book) {
        SearchFixture f;
        const int pages = 1 + static_cast<int>(random() % 12);
        for (int page = 0; page < pages; ++page) {
            std::string bytes(random() % 900, ' ');
            for (char& c : bytes) {
                c = alphabet[random() % alphabet.size()];
            }
            f.Add("p" + std::to_string(page) + names[random() % 5], bytes);
        }
        std::string phrase(1 + random() % 4, ' ');
        for (char& c : phrase) {
            c = alphabet[random() % 6];
        }
        SCOPED_TRACE("book " + std::to_string(book) + ", phrase " + phrase);

        std::vector<std::string> expected;
        for (const auto& path : f.files) {
            if (support::IsPageAddress(path) && testing::ReferenceFindPattern(path, phrase, 1) != -1) {
                expected.push_back(path);
            }
        }
        f.Type(phrase);
        std::vector<std::string> shown;
        for (std::string page = f.Find(); !page.empty(); page = f.Find()) {
            shown.push_back(page);
        }
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
} // namespace vellumark::search
