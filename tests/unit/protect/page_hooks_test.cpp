#include "protect/page_hooks.h"

#include "fakes/fake_input_box.h"
#include "fakes/fake_message_box.h"
#include "protect/page_format.h"
#include "support/files.h"
#include "support/io_error.h"
#include "test_support/planted.h"
#include "test_support/temp_dir.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::protect {
namespace {

using testing::FakeInputBox;
using testing::FakeMessageBox;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using ui::MessageAnswer;

const std::string Masked = "<!--PASSWORD= \"**********\" -->";

class ProtectPageHooksTest : public ::testing::Test {
protected:
    ProtectPageHooksTest() { ::mkdir(book.c_str(), 0700); }

    // A page of the book, stored with `bytes`.
    std::string Page(const std::string& name, const std::string& bytes) {
        std::string path = book + "/" + name;
        WriteFile(path, bytes);
        return path;
    }

    TempDir root;
    std::string book = root / "private";              // the extraction folder, also holding the backups
    std::string store = root / "config/zorvatel.pwf"; // outside it, as in the viewer
    FakeMessageBox boxes;
    FakeInputBox inputs;
    PageNavigationHooks hooks{boxes, inputs, book + "/", book, store};
};

TEST_F(ProtectPageHooksTest, PlainPageShownNormalisedThenExactBytesRestored) {
    const std::string stored = "<html>\n<p>one</p>\r<p>two</p>\r\n\x1a trailing junk";
    const std::string page = Page("index.htm", stored);
    hooks.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), "<html>\n<p>one</p>\r\n<p>two</p>\r\n");
    EXPECT_EQ(ReadFile(book + "/$.$"), stored);
    EXPECT_EQ(hooks.PendingPages(), std::vector<std::string>{page});

    hooks.LoadEnded(page);
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(hooks.PendingPages().empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(inputs.shown.empty());
}

TEST_F(ProtectPageHooksTest, OtherAddressesAreLeftAlone) {
    const std::string picture = Page("logo.gif", "GIF89a\r\n<!--PASSWORD=\"x\"-->");
    hooks.BeforeNavigate(picture);
    hooks.LoadEnded(picture);
    EXPECT_EQ(ReadFile(picture), "GIF89a\r\n<!--PASSWORD=\"x\"-->");
    EXPECT_FALSE(support::FileExists(book + "/$.$"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProtectPageHooksTest, OverlappingPagesEachGetTheirOwnBytesBack) {
    const std::string main = Page("frames.htm", "<frameset>\r\n</frameset>");
    const std::string left = Page("left.html", std::string(EncryptedPageMarker) + "\r\n" + "\xB0\xB1");
    const std::string right = Page("right.txt", "plain text\nwith lf");
    hooks.BeforeNavigate(main);
    hooks.BeforeNavigate(left);
    hooks.BeforeNavigate(right);
    EXPECT_EQ(hooks.PendingPages(), (std::vector<std::string>{main, left, right}));
    EXPECT_EQ(ReadFile(right), "plain text\nwith lf\r\n");

    // The main document finished first; the frames are put back at its load-finished event.
    hooks.LoadEnded(main);
    EXPECT_EQ(ReadFile(main), "<frameset>\r\n</frameset>");
    EXPECT_NE(ReadFile(left), std::string(EncryptedPageMarker) + "\r\n" + "\xB0\xB1");
    hooks.RestoreAllPending();
    EXPECT_EQ(ReadFile(left), std::string(EncryptedPageMarker) + "\r\n" + "\xB0\xB1");
    EXPECT_EQ(ReadFile(right), "plain text\nwith lf");
    EXPECT_TRUE(hooks.PendingPages().empty());

    // A completion for a page that is not pending restores nothing over it.
    WriteFile(main, "edited by nobody");
    hooks.LoadEnded(main);
    EXPECT_EQ(ReadFile(main), "edited by nobody");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProtectPageHooksTest, NavigatingAgainBeforeCompletionKeepsTheStoredBytes) {
    const std::string stored = EncryptPageBytes("<p>secret page</p>");
    const std::string page = Page("a.htm", stored);
    hooks.BeforeNavigate(page);
    hooks.BeforeNavigate(page); // a reload while it was still loading
    EXPECT_EQ(ReadFile(page), "<p>secret page</p>\r\n");
    EXPECT_EQ(hooks.PendingPages().size(), 1u);
    hooks.RestoreAllPending();
    EXPECT_EQ(ReadFile(page), stored);
}

// A page with a page password visited again before its first load ended (a reload, a second
// click on its link) asks again: the reader's answer was for that visit, and the page is worked
// out afresh from its stored bytes, never from the text the first visit made readable.
TEST_F(ProtectPageHooksTest, APasswordPageVisitedTwiceBeforeItsLoadEndsAsksTwice) {
    const std::string stored = EncryptPageBytes("<html>\r\n<!-- PASSWORD=\"gate\" -->\r\n<p>inside</p>");
    const std::string page = Page("locked.htm", stored);
    inputs.answers = {std::string("gate"), std::string("wrong")};
    boxes.answers = {MessageAnswer::No};
    hooks.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), "<html>\r\n" + Masked + "\r\n<p>inside</p>\r\n");
    hooks.BeforeNavigate(page);
    EXPECT_EQ(inputs.shown.size(), 2u);
    EXPECT_EQ(ReadFile(page), "<html>\r\nInvalid Password\r\n")
        << "the second answer holds for the second visit";
    hooks.RestoreAllPending();
    EXPECT_EQ(ReadFile(page), stored);
}

TEST_F(ProtectPageHooksTest, FilesOutsideTheExtractionFolderAreNeverModified) {
    const std::string outsideBytes = EncryptPageBytes("<!--PASSWORD=\"pw\"-->");
    const std::string outside = root / "reader.htm";
    WriteFile(outside, outsideBytes);
    const std::string viaDots = book + "/../reader.htm";
    const std::string viaLink = book + "/link.htm";
    ASSERT_EQ(::symlink(outside.c_str(), viaLink.c_str()), 0);
    const std::string prefixTwin = root / "private2.htm"; // shares the folder's name as a prefix
    WriteFile(prefixTwin, "x");

    for (const auto& path :
         {outside, viaDots, viaLink, prefixTwin, book + "/", std::string("relative.htm")}) {
        SCOPED_TRACE(path);
        hooks.BeforeNavigate(path);
        hooks.LoadEnded(path);
        hooks.RestoreAllPending();
    }
    EXPECT_EQ(ReadFile(outside), outsideBytes);
    EXPECT_EQ(ReadFile(prefixTwin), "x");
    EXPECT_TRUE(inputs.shown.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(support::FileExists(book + "/$.$"));
}

TEST_F(ProtectPageHooksTest, FailedBackupCopySkipsTheDecryption) {
    const std::string first = Page("first.htm", "first page\r\n");
    EXPECT_TRUE(hooks.BeforeNavigate(first));
    hooks.LoadEnded(first);

    // The browser stays where it was rather than show an error page of its own.
    const std::string missing = book + "/missing.htm";
    EXPECT_FALSE(hooks.BeforeNavigate(missing));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "File not Found\r\n" + missing);
    EXPECT_FALSE(support::FileExists(missing)); // the earlier page's text is not written under its name
    EXPECT_TRUE(hooks.PendingPages().empty());

    // A page that cannot be opened (a FIFO stands where it should be): the reader gives up.
    const std::string fifo = book + "/pipe.htm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    boxes.answers = {MessageAnswer::Abort};
    EXPECT_FALSE(hooks.BeforeNavigate(fifo));
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(hooks.PendingPages().empty());
    EXPECT_EQ(ReadFile(first), "first page\r\n");
}

TEST_F(ProtectPageHooksTest, EncryptedPageRoundTripWithPasswords) {
    const std::string plain = "<html>\r\n<!-- PASSWORD=\"gate\" -->\r\n<p>inside</p>";
    const std::string stored = EncryptPageBytes(plain);
    const std::string page = Page("locked.htm", stored);

    inputs.answers = {std::string("wrong")};
    hooks.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), "<html>\r\nInvalid Password\r\n");
    hooks.LoadEnded(page);
    EXPECT_EQ(ReadFile(page), stored);

    inputs.answers = {std::string("gate")};
    boxes.answers = {MessageAnswer::Yes};
    hooks.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), "<html>\r\n" + Masked + "\r\n<p>inside</p>\r\n");
    hooks.LoadEnded(page);
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(support::FileExists(store));
    EXPECT_EQ(ReadFile(store).find("gate"), std::string::npos);

    // Remembered now: shown without a question.
    hooks.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), "<html>\r\n" + Masked + "\r\n<p>inside</p>\r\n");
    EXPECT_EQ(inputs.shown.size(), 2u);
    hooks.RestoreAllPending();
    EXPECT_EQ(ReadFile(page), stored);
}

// A question that lets the browser's other events in while it waits for the reader, as the real
// dialogs do (they run a nested event loop).
class EventsDuringQuestion : public ui::InputBoxService {
public:
    std::optional<std::string> ShowInputBox(const ui::InputBoxRequest&) override {
        if (duringQuestion) {
            duringQuestion();
        }
        return answer;
    }
    std::function<void()> duringQuestion;
    std::optional<std::string> answer;
};

class ProtectPageHooksNestedTest : public ProtectPageHooksTest {
protected:
    EventsDuringQuestion question;
    PageNavigationHooks nested{boxes, question, book + "/", book, store};
};

TEST_F(ProtectPageHooksNestedTest, EventsInsideTheQuestionNeverCorruptThePage) {
    const std::string plain = "<html>\r\n<!--PASSWORD=\"gate\" PAGE=\"ch1\"-->\r\n<p>inside</p>\r\n";
    const std::string shown = "<html>\r\n" + Masked + "\r\n<p>inside</p>\r\n";
    const std::string other = Page("other.htm", "other\r\n");
    const std::string page = Page("locked.htm", plain);
    nested.BeforeNavigate(other);
    question.answer = "gate";
    boxes.answers = {MessageAnswer::No, MessageAnswer::No, MessageAnswer::No};

    // Every restore the browser can ask for while the reader is being asked.
    const std::vector<std::pair<std::string, std::function<void()>>> events{
        {"load-finished of an earlier page", [&] { nested.LoadEnded(other); }},
        {"load-finished of this very page", [&] { nested.LoadEnded(page); }},
        {"parsed report of this page", [&] { nested.DocumentParsed(page); }},
        {"shutdown-style restore of all", [&] { nested.RestoreAllPending(); }},
    };
    for (const auto& [name, event] : events) {
        SCOPED_TRACE(name);
        question.duringQuestion = event;
        nested.BeforeNavigate(page);
        EXPECT_EQ(ReadFile(page), shown);
        EXPECT_EQ(ReadFile(book + "/$.$"), plain);
        nested.DocumentParsed(page);
        EXPECT_EQ(ReadFile(page), plain);
    }
    // The right password still opens the page on a later visit.
    question.duringQuestion = nullptr;
    nested.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), shown);
}

TEST_F(ProtectPageHooksNestedTest, EventsInsideTheSaveQuestionNeverCorruptThePage) {
    const std::string stored = EncryptPageBytes("<p>a</p>\r\n<!--PASSWORD=\"gate\"-->\r\n<p>b</p>");
    const std::string page = Page("enc.htm", stored);
    question.answer = "gate";
    boxes.answers = {MessageAnswer::No};
    // The save question is a message box: the fake message box cannot run events, so the input box
    // hands the restore to the moment between the two questions, and the second visit checks it.
    question.duringQuestion = [&] { nested.RestoreAllPending(); };
    nested.BeforeNavigate(page);
    EXPECT_EQ(ReadFile(page), "<p>a</p>\r\n" + Masked + "\r\n<p>b</p>\r\n");
    nested.RestoreAllPending();
    EXPECT_EQ(ReadFile(page), stored);
}

TEST_F(ProtectPageHooksTest, ALateEndOfAnEarlierLoadLeavesANewerPageReadable) {
    const std::string slow = Page("slow.htm", "<img src=never.gif>\r\n<p>x</p>");
    const std::string stored = EncryptPageBytes("<p>secret</p>");
    const std::string page = Page("enc.htm", stored);
    hooks.BeforeNavigate("about:blank");
    hooks.BeforeNavigate(slow);
    hooks.DocumentParsed(slow);
    EXPECT_EQ(ReadFile(slow), "<img src=never.gif>\r\n<p>x</p>");
    hooks.BeforeNavigate(page);

    // The earlier loads end (the view's blank start page, the slow page cancelled), and a load the
    // hooks never saw start: none of them is this page's load.
    for (const std::string& earlier :
         {std::string("about:blank"), slow, std::string("file-never-seen.htm")}) {
        SCOPED_TRACE(earlier);
        hooks.LoadEnded(earlier);
        EXPECT_EQ(ReadFile(page), "<p>secret</p>\r\n");
    }
    // Its own load's end puts the stored bytes back.
    hooks.LoadEnded(page);
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(hooks.PendingPages().empty());
}

TEST_F(ProtectPageHooksTest, AParsedPageIsPutBackOnceEveryNavigationToItWasRead) {
    const std::string main = Page("frames.htm", "<iframe src=enc.htm></iframe><iframe src=enc.htm></iframe>");
    const std::string stored = EncryptPageBytes("<p>secret</p>");
    const std::string page = Page("enc.htm", stored);
    hooks.BeforeNavigate(main);
    hooks.BeforeNavigate(page);
    hooks.BeforeNavigate(page);
    hooks.DocumentParsed(main);
    EXPECT_EQ(hooks.PendingPages(), std::vector<std::string>{page});
    hooks.DocumentParsed(page);
    EXPECT_EQ(ReadFile(page), "<p>secret</p>\r\n"); // the second frame has not read it yet
    hooks.DocumentParsed(page);
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(hooks.PendingPages().empty());
    // A report for a page that is not pending, or outside the book, changes nothing.
    hooks.DocumentParsed(page);
    hooks.DocumentParsed(root / "elsewhere.htm");
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProtectPageHooksTest, APageShownAsStoredIsNotRewritten) {
    const std::string stored = "<html>\r\n<p>plain</p>\r\n";
    const std::string page = Page("plain.htm", stored);
    struct stat before {};
    ASSERT_EQ(::stat(page.c_str(), &before), 0);
    hooks.BeforeNavigate(page);
    struct stat after {};
    ASSERT_EQ(::stat(page.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(hooks.PendingPages().empty());
}

TEST_F(ProtectPageHooksTest, DeleteBackupsRemovesEveryBackupWritten) {
    const std::string a = Page("a.htm", "a");
    const std::string b = Page("b.htm", "b");
    hooks.BeforeNavigate(a);
    hooks.BeforeNavigate(b);
    EXPECT_TRUE(support::FileExists(book + "/$.$"));
    EXPECT_TRUE(support::FileExists(book + "/$1.$"));
    hooks.RestoreAllPending();
    hooks.DeleteBackups();
    EXPECT_FALSE(support::FileExists(book + "/$.$"));
    EXPECT_FALSE(support::FileExists(book + "/$1.$"));
    EXPECT_EQ(ReadFile(a), "a");
    EXPECT_EQ(ReadFile(b), "b");
}

// Whatever stands at a backup's name in the private folder (put there by whoever could swap the
// folder or by a program gone wrong), a page visit never writes through it, never waits on it, and
// the page is shown and put back as usual.
TEST_F(ProtectPageHooksTest, APlantedBackupIsNeverWrittenThrough) {
    for (const auto kind : testing::EveryPlantedKind()) {
        SCOPED_TRACE(testing::PlantedName(kind));
        const TempDir scene;
        const std::string folder = scene / "private";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string victim = scene.Write("reader-file", "the reader's own\n");
        for (const char* name : {"$.$", "$1.$"}) {
            if (!testing::Plant(folder + "/" + name, kind, victim, "the reader's own\n")) {
                GTEST_SKIP() << "giving a file to another user takes root";
            }
        }
        // What was planted as another user's file, kept open to see it is never written to.
        const int plantedFd =
            ::open((folder + "/$.$").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const std::string stored = EncryptPageBytes("<p>secret</p>");
        const std::string first = folder + "/a.htm";
        const std::string second = folder + "/b.htm";
        WriteFile(first, stored);
        WriteFile(second, stored);
        FakeMessageBox plantedBoxes;
        PageNavigationHooks planted{plantedBoxes, inputs, folder + "/", folder, store};
        {
            const testing::HangGuard guard;
            planted.BeforeNavigate(first);
            planted.BeforeNavigate(second);
        }
        EXPECT_EQ(ReadFile(first), "<p>secret</p>\r\n");
        EXPECT_EQ(ReadFile(second), "<p>secret</p>\r\n");
        planted.RestoreAllPending();
        planted.DeleteBackups();
        EXPECT_EQ(ReadFile(first), stored);
        EXPECT_EQ(ReadFile(second), stored);
        EXPECT_TRUE(plantedBoxes.shown.empty());
        EXPECT_EQ(ReadFile(victim), "the reader's own\n");
        if (kind == testing::Planted::OtherOwner) {
            ASSERT_GE(plantedFd, 0);
            char bytes[64] = {};
            EXPECT_EQ(::pread(plantedFd, bytes, sizeof bytes, 0), 17);
            EXPECT_EQ(std::string(bytes), "the reader's own\n");
        }
        if (plantedFd >= 0) {
            ::close(plantedFd);
        }
    }
}

// A page visited again and again before it went back (frames reloading it every few
// milliseconds) stays readable no longer than one visit would: its time counts from the first
// moment it became readable.
TEST_F(ProtectPageHooksTest, VisitsAgainNeverLengthenAPagesReadableTime) {
    using std::chrono::milliseconds;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    PageNavigationHooks timed{boxes, inputs, book + "/", book, store, {}, [&] { return now; }};
    timed.BrowserStarted();
    const std::string stored = EncryptPageBytes("<p>secret</p>");
    const std::string page = Page("enc.htm", stored);
    timed.BeforeNavigate(page);
    for (int visit = 0; visit < 39; ++visit) {
        now += milliseconds(25);
        timed.BeforeNavigate(page); // a reload before the last one was read
        timed.RestoreOverdue();
    }
    EXPECT_EQ(timed.TimeToNextRestore(), ReadablePageLimit - milliseconds(39 * 25));
    now += ReadablePageLimit - milliseconds(39 * 25);
    timed.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(timed.PendingPages().empty());
}

// The hooks' time, moved on by the test alone.
class ProtectPageHooksTimeTest : public ProtectPageHooksTest {
protected:
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    EventsDuringQuestion question;
    PageNavigationHooks timed{boxes, question, book + "/", book, store, {}, [this] { return now; }};
    // Most cases run with the browser already showing pages.
    void SetUp() override { timed.BrowserStarted(); }
};

TEST_F(ProtectPageHooksTimeTest, APageTheBrowserNeverReportsGoesBackOnceItsTimeIsUp) {
    using std::chrono::milliseconds;
    const std::string stored = EncryptPageBytes("<p>secret</p>");
    const std::string page = Page("enc.htm", stored);
    EXPECT_EQ(timed.TimeToNextRestore(), std::nullopt);
    timed.BeforeNavigate(page);
    EXPECT_EQ(timed.TimeToNextRestore(), ReadablePageLimit);

    // Neither parsed nor loaded: the frame holding it was removed, or its script never returns.
    now += ReadablePageLimit - milliseconds(1);
    timed.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), "<p>secret</p>\r\n");
    EXPECT_EQ(timed.TimeToNextRestore(), milliseconds(1));
    now += milliseconds(1);
    EXPECT_EQ(timed.TimeToNextRestore(), milliseconds(0));
    timed.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(timed.PendingPages().empty());
    EXPECT_EQ(timed.TimeToNextRestore(), std::nullopt);
    // A late report of the removed frame changes nothing.
    timed.DocumentParsed(page);
    timed.LoadEnded(page);
    EXPECT_EQ(ReadFile(page), stored);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProtectPageHooksTimeTest, EachPageHasItsTimeFromItsFirstHandOver) {
    using std::chrono::milliseconds;
    const std::string first = Page("one.htm", EncryptPageBytes("<p>one</p>"));
    const std::string second = Page("two.htm", EncryptPageBytes("<p>two</p>"));
    const std::string storedFirst = ReadFile(first);
    const std::string storedSecond = ReadFile(second);
    timed.BeforeNavigate(first);
    now += milliseconds(400);
    timed.BeforeNavigate(second);
    now += milliseconds(400);
    timed.BeforeNavigate(first); // made readable again (a reload) before anything was read
    EXPECT_EQ(timed.TimeToNextRestore(), ReadablePageLimit - milliseconds(800));

    now += ReadablePageLimit - milliseconds(800);
    timed.RestoreOverdue();
    EXPECT_EQ(ReadFile(first), storedFirst);
    EXPECT_EQ(ReadFile(second), "<p>two</p>\r\n");
    EXPECT_EQ(timed.TimeToNextRestore(), milliseconds(400));
    now += milliseconds(400);
    timed.RestoreOverdue();
    EXPECT_EQ(ReadFile(second), storedSecond);
    EXPECT_TRUE(timed.PendingPages().empty());
}

TEST_F(ProtectPageHooksTimeTest, APageWhoseTextIsBeingWorkedOutWaitsForItsOwnTime) {
    const std::string other = Page("other.htm", EncryptPageBytes("<p>other</p>"));
    const std::string storedOther = ReadFile(other);
    const std::string plain = "<p>in</p>\r\n<!--PASSWORD=\"gate\" PAGE=\"ch1\"-->\r\n";
    const std::string page = Page("locked.htm", plain);
    timed.BeforeNavigate(other);
    question.answer = "gate";
    boxes.answers = {MessageAnswer::No};
    std::optional<std::chrono::milliseconds> askedWhileAsking;
    question.duringQuestion = [&] {
        // The reader takes long to answer: the other page is due, this one is not readable yet.
        now += ReadablePageLimit * 3;
        askedWhileAsking = timed.TimeToNextRestore();
        timed.RestoreOverdue();
        EXPECT_EQ(ReadFile(other), storedOther);
        EXPECT_EQ(ReadFile(page), plain);
        // Nothing else waits: a deadline now would only wake the loop again and again.
        EXPECT_EQ(timed.TimeToNextRestore(), std::nullopt);
    };
    timed.BeforeNavigate(page);
    EXPECT_EQ(askedWhileAsking, std::chrono::milliseconds(0));
    EXPECT_EQ(ReadFile(page), "<p>in</p>\r\n" + Masked + "\r\n");
    // Its time runs from the moment its text was in place.
    EXPECT_EQ(timed.TimeToNextRestore(), ReadablePageLimit);
    now += ReadablePageLimit;
    timed.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), plain);
}

TEST_F(ProtectPageHooksTest, PagesHandedToAStartingBrowserGetTheirTimeFromItsStart) {
    using std::chrono::milliseconds;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    PageNavigationHooks starting{boxes, inputs, book + "/", book, store, {}, [&] { return now; }};
    const std::string stored = EncryptPageBytes("<p>first</p>");
    const std::string page = Page("first.htm", stored);
    starting.BeforeNavigate(page);
    EXPECT_EQ(starting.TimeToNextRestore(), StartingBrowserLimit);

    // The engine takes its time to start: the page waits for it.
    now += ReadablePageLimit * 2;
    starting.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), "<p>first</p>\r\n");
    starting.BrowserStarted();
    EXPECT_EQ(starting.TimeToNextRestore(), ReadablePageLimit);
    now += milliseconds(300);
    starting.BrowserStarted(); // a later commit gives no page more time
    EXPECT_EQ(starting.TimeToNextRestore(), ReadablePageLimit - milliseconds(300));
    now += ReadablePageLimit - milliseconds(300);
    starting.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), stored);

    // A browser that never starts still gets no page for longer than its limit.
    PageNavigationHooks neverStarting{boxes, inputs, book + "/", book, store, {}, [&] { return now; }};
    neverStarting.BeforeNavigate(page);
    now += StartingBrowserLimit - milliseconds(1);
    neverStarting.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), "<p>first</p>\r\n");
    now += milliseconds(1);
    neverStarting.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), stored);
    // Nor when it starts late: the limit counts from the hand-over.
    neverStarting.BeforeNavigate(page);
    now += StartingBrowserLimit - milliseconds(100);
    neverStarting.BrowserStarted();
    EXPECT_EQ(neverStarting.TimeToNextRestore(), milliseconds(100));
    neverStarting.RestoreAllPending();
}

TEST_F(ProtectPageHooksTimeTest, ABrowserStillReadingAPagePutBackReadsItsTextToTheEnd) {
    // Larger than any read buffer, so a read can be caught in the middle.
    std::string text;
    while (text.size() < std::size_t{256} * 1024) {
        text += "<p>line " + std::to_string(text.size()) + "</p>\r\n";
    }
    const std::string stored = EncryptPageBytes(text);
    const std::string page = Page("large.htm", stored);
    timed.BeforeNavigate(page);
    const int reader = ::open(page.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string read(4096, '\0');
    ASSERT_EQ(::read(reader, read.data(), read.size()), 4096);
    now += ReadablePageLimit;
    timed.RestoreOverdue();
    EXPECT_EQ(ReadFile(page), stored);
    std::string rest(text.size(), '\0');
    ssize_t total = 0;
    for (ssize_t n = 0; (n = ::read(reader, rest.data() + total, rest.size() - total)) > 0;) {
        total += n;
    }
    ::close(reader);
    rest.resize(static_cast<std::size_t>(total));
    EXPECT_EQ(read + rest, text);
}

} // namespace
} // namespace vellumark::protect
