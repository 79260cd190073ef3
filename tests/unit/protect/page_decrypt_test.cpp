/*
 * Tests DecryptPageBytes and DecryptPageFile, which turn a stored page into the text shown with CR
 * LF line ends. A stored page is either plain or starts with EncryptedPageMarker and holds
 * scrambled lines. Each line holding a <!-- ... PASSWORD= comment is put to a PagePasswordCheck
 * callback. RecordingCheck logs every question and answers from a list, so tests can check what
 * was asked, in what order, and how a refusal ends the page with Invalid Password. Other cases
 * check that EncryptPageBytes round-trips, that every read piece size gives the same result, and
 * when the file result reports that the shown text equals the stored bytes.
 */
#include "protect/page_decrypt.h"

#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "support/io_error.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>
#include <vector>

namespace vellumark::protect {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// This text replaces the whole line of an accepted comment. It is 30 bytes long, as a later test
// checks.
const std::string Masked = "<!--PASSWORD= \"**********\" -->";

// Records every question and answers from a list (true when the list runs out).
struct RecordingCheck {
    std::vector<PasswordComment> asked;
    std::vector<bool> answers;

    // The callback captures this, so the RecordingCheck must outlive every call made through it.
    PagePasswordCheck Callback() {
        return [this](const std::string& password, const std::string& pageName) {
            asked.push_back({password, pageName});
            // Answer n comes from answers[n-1], and questions beyond the list are accepted. With
            // {true, false}, the first question is accepted, the second refused, and a third would
            // be accepted.
            const bool answer = asked.size() <= answers.size() ? answers[asked.size() - 1] : true;
            return answer;
        };
    }
};

// Builds the marker line, then each line scrambled and ended with CR LF. An empty list gives the
// marker line alone.
std::string Encrypted(const std::vector<std::string>& plainLines) {
    std::string bytes = std::string(EncryptedPageMarker) + "\r\n";
    for (const auto& line : plainLines) {
        bytes += ScrambleValue(line) + "\r\n";
    }
    return bytes;
}

struct PageCase {
    const char* name;
    std::string stored;
    std::string shown;
};

TEST(ProtectPageDecryptTest, ShowsPagesWithoutPasswords) {
    // None of these pages may raise a question. A plain page always gains a final CR LF, so an
    // empty page shows as CR LF alone, while a page holding only the marker shows empty. The
    // marker counts only in its exact letter case, followed by CR LF or the end of the input. A
    // lone line feed does not end a line, so the comment in that case belongs to the first line,
    // which is never checked. Byte 26 ends the page.
    const PageCase cases[] = {
        {"plain page gets normalised line ends", "<html>\r\n<p>a</p>\r<p>b</p>",
         "<html>\r\n<p>a</p>\r\n<p>b</p>\r\n"},
        {"empty page shows one line end", "", "\r\n"},
        {"encrypted page with the marker only is empty", std::string(EncryptedPageMarker) + "\r\n", ""},
        {"marker without line end", std::string(EncryptedPageMarker), ""},
        {"encrypted page unscrambled", Encrypted({"<html>", "", "<p>x</p>"}), "<html>\r\n\r\n<p>x</p>\r\n"},
        {"marker in other case is plain text", "this file is {~encrypted~}\r\n" + ScrambleValue("abc"),
         "this file is {~encrypted~}\r\n" + ScrambleValue("abc") + "\r\n"},
        {"marker with a trailing space is plain text", std::string(EncryptedPageMarker) + " \r\nabc",
         std::string(EncryptedPageMarker) + " \r\nabc\r\n"},
        {"line feeds alone make one line", "a\nb\n<!-- password=\"x\" -->\n",
         "a\nb\n<!-- password=\"x\" -->\n\r\n"},
        {"comment on the first line is passed on", "<!-- PASSWORD=\"x\" -->\r\nrest",
         "<!-- PASSWORD=\"x\" -->\r\nrest\r\n"},
        {"byte 26 ends the page", std::string("a\r\nb\x1a\r\nhidden", 13), "a\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCheck check;
        EXPECT_EQ(DecryptPageBytes(c.stored, check.Callback()), c.shown);
        EXPECT_TRUE(check.asked.empty());
    }
}

struct CommentCase {
    const char* name;
    std::string line;       // after unscrambling
    std::string storedLine; // as it stands in an encrypted page; empty: the line of a plain page
    bool isComment;
    std::string password;
    std::string pageName;
};

TEST(ProtectPageDecryptTest, ReadsPasswordComments) {
    const std::string decoded = "<!-- PASSWORD=\"pw\" PAGE=\"decoded\" -->";
    // Keys are matched in any letter case, anywhere on the line. The password is the first quoted
    // text on the line, even when it follows PAGE=. Without PAGE= the page name is Nopage, and an
    // unclosed quote gives an empty value. In an encrypted page the page name is read from the
    // stored line, so only readable PAGE= text after the scrambled comment gives one.
    const CommentCase cases[] = {
        {"plain with page name", "<!-- PASSWORD=\"sesame\" PAGE=\"intro\" -->", "", true, "sesame", "intro"},
        {"any letter case, anywhere on the line", "text <!-- x PassWord=\"a b\" page=\"P\"", "", true, "a b",
         "P"},
        {"no page name gives Nopage", "<!--PASSWORD=\"pw\"-->", "", true, "pw", "Nopage"},
        {"no quotes: empty password", "<!-- PASSWORD= -->", "", true, "", "Nopage"},
        {"one quote: empty password", "<!-- PASSWORD=\"open -->", "", true, "", "Nopage"},
        {"password is the first quoted text", "<!-- PAGE=\"name\" PASSWORD=\"pw\" -->", "", true, "name",
         "name"},
        {"page name with one quote after it is empty", "<!-- PASSWORD=\"pw\" PAGE=\"x -->", "", true, "pw",
         ""},
        {"no comment opener", "PASSWORD=\"pw\"", "", false, "", ""},
        {"no password key", "<!-- PASS=\"pw\" -->", "", false, "", ""},
        // Readable text after a scrambled comment unscrambles to bytes that hold no quote.
        {"page name read from the stored line", decoded, ScrambleValue(decoded) + " PAGE=\"stored\"", true,
         "pw", "stored"},
        {"scrambled throughout: Nopage", decoded, ScrambleValue(decoded), true, "pw", "Nopage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A page's first line is never a question, so the comment comes second.
        const std::string page = c.storedLine.empty()
                                     ? "<html>\r\n" + c.line + "\r\n"
                                     : std::string(EncryptedPageMarker) + "\r\n" + c.storedLine + "\r\n";
        RecordingCheck check;
        DecryptPageBytes(page, check.Callback());
        if (!c.isComment) {
            EXPECT_TRUE(check.asked.empty());
            continue;
        }
        ASSERT_EQ(check.asked.size(), 1u);
        EXPECT_EQ(check.asked[0].password, c.password);
        EXPECT_EQ(check.asked[0].pageName, c.pageName);
    }
}

// Text before and after the comment on its line is masked too. The lines around it stay as they
// were.
TEST(ProtectPageDecryptTest, AcceptedCommentIsMaskedWithEverythingOnItsLine) {
    RecordingCheck check;
    const std::string shown = DecryptPageBytes(
        "<html>\r\n<b>bold</b><!-- PASSWORD=\"pw\" PAGE=\"p1\" --><i>x</i>\r\nafter", check.Callback());
    EXPECT_EQ(shown, "<html>\r\n" + Masked + "\r\nafter\r\n");
    EXPECT_EQ(Masked.size(), 30u);
    ASSERT_EQ(check.asked.size(), 1u);
    EXPECT_EQ(check.asked[0].password, "pw");
    EXPECT_EQ(check.asked[0].pageName, "p1");
}

// Each case runs over the same lines, stored both plain and encrypted. The first refusal replaces
// its line with Invalid Password and drops every later line, so no later question is asked. With
// no PAGE= the name asked about is Nopage.
TEST(ProtectPageDecryptTest, RefusedPasswordStopsThePage) {
    const std::string page =
        "<html>\r\nbefore\r\n<!--PASSWORD=\"one\"-->\r\nmiddle\r\n<!--PASSWORD=\"two\"-->\r\n"
        "secret\r\n";
    struct {
        const char* name;
        std::vector<bool> answers;
        std::string shown;
        std::size_t asked;
    } cases[] = {
        {"both accepted",
         {true, true},
         "<html>\r\nbefore\r\n" + Masked + "\r\nmiddle\r\n" + Masked + "\r\nsecret\r\n",
         2},
        {"first refused", {false}, "<html>\r\nbefore\r\nInvalid Password\r\n", 1},
        {"second refused",
         {true, false},
         "<html>\r\nbefore\r\n" + Masked + "\r\nmiddle\r\nInvalid Password\r\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool encrypted : {false, true}) {
            RecordingCheck check;
            check.answers = c.answers;
            std::string stored = page;
            if (encrypted) {
                stored = Encrypted({"<html>", "before", "<!--PASSWORD=\"one\"-->", "middle",
                                    "<!--PASSWORD=\"two\"-->", "secret"});
            }
            EXPECT_EQ(DecryptPageBytes(stored, check.Callback()), c.shown);
            ASSERT_EQ(check.asked.size(), c.asked);
            EXPECT_EQ(check.asked[0].password, "one");
            EXPECT_EQ(check.asked[0].pageName, "Nopage");
        }
    }
}

// The plain text holds bytes above 127, a tab, a lone LF and no final line end. Only the final CR
// LF is added on the way back, and the stored form shows none of the plain text.
TEST(ProtectPageDecryptTest, EncryptedFormatRoundTrips) {
    const std::string plain = "<html>\r\n\t<p>caf\xE9 \xC3\xA9 \xEF\xBB\xBF</p>\r\n\r\nlast line\n with lf";
    const std::string stored = EncryptPageBytes(plain);
    EXPECT_EQ(stored.rfind(std::string(EncryptedPageMarker) + "\r\n", 0), 0u);
    EXPECT_EQ(stored.find("<html>"), std::string::npos);
    EXPECT_EQ(DecryptPageBytes(stored, RecordingCheck().Callback()),
              "<html>\r\n\t<p>caf\xE9 \xC3\xA9 \xEF\xBB\xBF</p>\r\n\r\nlast line\n with lf\r\n");
    // An empty page encrypts to the marker line alone.
    EXPECT_EQ(EncryptPageBytes(""), std::string(EncryptedPageMarker) + "\r\n");
    // Control bytes that would scramble into a line break are refused rather than stored broken.
    EXPECT_THROW(EncryptPageBytes(std::string(38, '\x01')), std::invalid_argument);
}

TEST(ProtectPageDecryptTest, FilesAreReadAndWrittenOrRaise) {
    TempDir folder;
    const std::string source = folder / "$.$";
    const std::string page = folder / "page.htm";
    WriteFile(source, EncryptPageBytes("<p>hi</p>\r\n<!--PASSWORD=\"x\"-->\r\nbye"));
    // The stale content is longer than the result, so the written page must be cut to the new
    // length.
    WriteFile(page, "stale content that is longer than the result");
    RecordingCheck check;
    DecryptPageFile(source, page, check.Callback());
    EXPECT_EQ(ReadFile(page), "<p>hi</p>\r\n" + Masked + "\r\nbye\r\n");

    EXPECT_THROW(DecryptPageFile(folder / "missing", page, check.Callback()), support::IoError);
    EXPECT_EQ(ReadFile(page), "<p>hi</p>\r\n" + Masked + "\r\nbye\r\n");
    // A destination that cannot be created fails before any password is asked for.
    check.asked.clear();
    EXPECT_THROW(DecryptPageFile(source, folder / "no/page.htm", check.Callback()), support::IoError);
    EXPECT_TRUE(check.asked.empty());
}

TEST(ProtectPageDecryptTest, AnyPieceSizeGivesTheSameTextAndQuestions) {
    // Pages whose markers, keys, quotes and line ends fall across piece borders for some sizes.
    const std::vector<std::string> pages{
        "<html>\r\n<b>x</b><!-- PassWord=\"open sesame\" Page=\"chapter one\" --><i>y</i>\r\nafter\r",
        "a\r\r\n\nb\rc\n<!--PASSWORD=\"\"-->\r\n<!-- password=\"x\" PAGE= \"n\"\r\n\x1atail",
        Encrypted({"<html>", "<!-- PASSWORD=\"pw\" -->", "<p>secret</p>", ""}),
        std::string(EncryptedPageMarker) + "\r\n" + ScrambleValue("<!--PASSWORD=\"a\"-->") +
            " PAGE=\"kept\"\r\n" + ScrambleValue(std::string(100, 'z')),
        std::string(EncryptedPageMarker) + "x\r\n<!--PASSWORD=\"q\"-->",
        std::string(EncryptedPageMarker).substr(0, 20),
        "",
        "\r\n",
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        RecordingCheck whole;
        // With answers {true, false}, a page's second question is refused, so the cut at a refusal
        // is also compared across piece sizes.
        whole.answers = {true, false};
        // The reference reads each page in one piece of size + 1 bytes, so no piece border falls
        // inside it.
        const std::string expected = DecryptPageBytes(pages[i], whole.Callback(), pages[i].size() + 1);
        // Small and odd sizes put piece borders at many different offsets inside markers, keys,
        // quotes and CR LF pairs.
        for (const std::size_t piece : {1u, 2u, 3u, 5u, 7u, 29u}) {
            SCOPED_TRACE("page " + std::to_string(i) + ", pieces of " + std::to_string(piece));
            RecordingCheck pieces;
            pieces.answers = {true, false};
            EXPECT_EQ(DecryptPageBytes(pages[i], pieces.Callback(), piece), expected);
            ASSERT_EQ(pieces.asked.size(), whole.asked.size());
            for (std::size_t q = 0; q < whole.asked.size(); ++q) {
                EXPECT_EQ(pieces.asked[q].password, whole.asked[q].password);
                EXPECT_EQ(pieces.asked[q].pageName, whole.asked[q].pageName);
            }
        }
    }
}

// The comment sits in a line over six pieces long, split around the comment. The whole line,
// including the filler read in earlier pieces, must still come out as Masked.
TEST(ProtectPageDecryptTest, ALineLongerThanAPieceIsTakenBackWhenItIsAComment) {
    TempDir folder;
    const std::string source = folder / "$.$";
    const std::string page = folder / "page.htm";
    const std::string filler(3 * PageReadPieceSize + 17, 'x');
    WriteFile(source, "<html>\r\n" + filler + "<!--PASSWORD=\"pw\" PAGE=\"big\"-->" + filler + "\r\nafter");
    RecordingCheck check;
    int progress = 0;
    const auto outcome = DecryptPageFile(source, page, check.Callback(), [&] { ++progress; });
    EXPECT_EQ(ReadFile(page), "<html>\r\n" + Masked + "\r\nafter\r\n");
    ASSERT_EQ(check.asked.size(), 1u);
    EXPECT_EQ(check.asked[0].password, "pw");
    EXPECT_EQ(check.asked[0].pageName, "big");
    EXPECT_FALSE(outcome.unchanged);
    // The file holds two fillers of 3 × PageReadPieceSize + 17 bytes, so it spans more than six
    // pieces. Progress must be reported at least six times.
    EXPECT_GE(progress, 6);
}

TEST(ProtectPageDecryptTest, TellsWhenTheTextIsTheStoredPage) {
    // unchanged is true only when the stored bytes already are the shown text. That means every
    // line ends in CR LF, a final CR LF is present, and there is no byte 26, no accepted comment
    // and no encryption. An empty page is false because it shows as CR LF. A lone LF inside a line
    // still counts as unchanged.
    const struct {
        const char* name;
        std::string stored;
        bool unchanged;
    } cases[] = {
        {"CR LF throughout", "<html>\r\n<p>a\nb</p>\r\n", true},
        {"no final line end", "<html>\r\n<p>a</p>", false},
        {"a lone carriage return", "<html>\r<p>a</p>\r\n", false},
        {"a carriage return at the end", "<html>\r\n<p>a</p>\r", false},
        {"byte 26", std::string("<p>a</p>\r\n\x1a", 11), false},
        {"empty", "", false},
        {"an accepted comment", "<p>a</p>\r\n<!--PASSWORD=\"\"-->\r\n", false},
        {"encrypted", EncryptPageBytes("<p>a</p>"), false},
    };
    TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder / "$.$", c.stored);
        EXPECT_EQ(DecryptPageFile(folder / "$.$", folder / "page.htm", RecordingCheck().Callback()).unchanged,
                  c.unchanged);
        if (c.unchanged) {
            EXPECT_EQ(ReadFile(folder / "page.htm"), c.stored);
        }
    }
}

} // namespace
} // namespace vellumark::protect
