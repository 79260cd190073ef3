/*
 * Tests ReferenceSettler, which makes every spelling a book's pages use for a file reach the file
 * a case-insensitive system would give, on a case-sensitive disk. A book is written to a temporary
 * folder, and its paths are handed to the settler in extraction order. LinkShadowedFiles and
 * SettleAll then make links, Links lists them, and RemoveLinks takes them away so the stored tree
 * is as extracted. Further tests cover encrypted pages, links planted by others, single addresses
 * settled before they are shown, size bounds, the background worker and a stop callback asked
 * before each reference and link.
 */
#include "references/reference_settler.h"

#include "protect/page_format.h"
#include "test_support/case_names.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vellumark::references {
namespace {

using testing::ListTree;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFileAndFolders;

// A book as the extraction leaves it: its files written under a root, and their list in order.
class ExtractedBook {
public:
    // Files are written and listed in the given order; that order decides which of two names
    // differing only in case counts as stored last.
    explicit ExtractedBook(const std::vector<std::pair<std::string, std::string>>& files) {
        testing::MakeFolder(root());
        for (const auto& [name, content] : files) {
            WriteFileAndFolders(root() + name, content);
            list.push_back(root() + name);
        }
    }
    // Ends in a slash, so a relative name is appended as is.
    std::string root() const { return dir.Path() + "/book/"; }
    // What a reader's browser would get under this spelling; "-" when nothing is there.
    std::string Read(const std::string& name) const {
        return testing::Exists(root() + name) ? ReadFile(root() + name) : "-";
    }

    TempDir dir;
    // Full paths handed to the settler; a test may append entries after construction.
    std::vector<std::string> list;
};

struct ReachCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;    // in extraction order
    std::vector<std::pair<std::string, std::string>> expected; // spelling -> content ("-": none)
};

// Lets gtest print a row by its description instead of its bytes.
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.what;
}

class ReferenceTable : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReferenceTable, EachSpellingReachesTheFileACaseInsensitiveSystemWouldGive) {
    const auto& c = GetParam();
    ExtractedBook book(c.files);
    // A listing of the tree before any link, to check that RemoveLinks restores it.
    const auto before = ListTree(book.root());
    {
        // Scoped so the settler is gone before the tree is listed again.
        ReferenceSettler settler(book.root(), book.list);
        settler.LinkShadowedFiles();
        settler.SettleAll();
        for (const auto& [spelling, content] : c.expected) {
            SCOPED_TRACE(spelling);
            EXPECT_EQ(book.Read(spelling), content);
        }
        for (const auto& link : settler.Links()) {
            // Every link leads to a file or folder inside the book.
            const auto target = std::filesystem::canonical(book.root() + link).string();
            // rfind with start 0 is a prefix test: the resolved target must begin with the
            // canonical root and a slash.
            EXPECT_EQ(target.rfind(std::filesystem::canonical(book.root()).string() + "/", 0), 0u) << link;
        }
        settler.RemoveLinks();
    }
    // In this row the earlier stored pic.PNG is expected to read "last", the later file's content,
    // so its tree is not compared with the listing taken before.
    if (std::string(c.what) != "two stored names") {
        EXPECT_EQ(ListTree(book.root()), before) << "links made for references are all removed";
    }
}

// Each row pairs the extracted files with spellings to read afterwards. A dot-dot that leaves the
// root is dropped even when it comes back in by name, and addresses with a scheme or only a
// fragment reach nothing. When two stored names differ only in case, every spelling reaches the
// one stored last. In the Windows-1252 row, a page declaring UTF-8 writes é as %E9 and a page with
// no declaration holds the raw byte; both reach the name stored in UTF-8. The UTF-8 capital
// spelling that no page names reaches nothing.
const ReachCase Cases[] = {
    {"links in another case",
     {{"index.htm", "<a href=\"Chapter.HTML\">c</a> <a href=Sub/Other.Htm>o</a>"},
      {"chapter.html", "chapter"},
      {"sub/other.htm", "other"}},
     {{"Chapter.HTML", "chapter"}, {"Sub/Other.Htm", "other"}, {"chapter.html", "chapter"}}},
    {"pictures and a backslash",
     {{"index.htm", "<img src=\"IMAGES\\Logo.PNG\"><body background='images/BACK.gif'>"},
      {"images/logo.png", "logo"},
      {"images/back.gif", "back"}},
     {{"IMAGES/Logo.PNG", "logo"}, {"images/BACK.gif", "back"}}},
    {"style sheet, its url() and @import",
     {{"index.htm", "<link rel=stylesheet href=\"Styles\\Book.CSS\">"},
      {"styles/book.css", "@import \"Print.CSS\";\nbody { background: url(../IMAGES/Paper.GIF) }"},
      {"styles/print.css", "print"},
      {"images/paper.gif", "paper"}},
     {{"Styles/Book.CSS", "@import \"Print.CSS\";\nbody { background: url(../IMAGES/Paper.GIF) }"},
      {"styles/Print.CSS", "print"},
      {"IMAGES/Paper.GIF", "paper"}}},
    {"style attribute and style element",
     {{"index.htm", "<div style=\"background:url('Dot.GIF')\"></div><style>@import 'Main.Css';</style>"},
      {"dot.gif", "dot"},
      {"main.css", "main"}},
     {{"Dot.GIF", "dot"}, {"Main.Css", "main"}}},
    {"frames and area maps",
     {{"index.htm", "<frameset><frame src=\"Nav.HTM\"><frame SRC=Body.Htm></frameset>"},
      {"nav.htm", "<map><area href=\"Target.HTM\"></map>"},
      {"body.htm", "body"},
      {"target.htm", "target"}},
     {{"Nav.HTM", "<map><area href=\"Target.HTM\"></map>"}, {"Body.Htm", "body"}, {"Target.HTM", "target"}}},
    {"dot-dot inside the book",
     {{"docs/deep/page.htm", "<a href=\"..\\..\\TOP.htm\">t</a> <a href=\"../Mid.HTM\">m</a>"},
      {"top.htm", "top"},
      {"docs/mid.htm", "mid"}},
     {{"TOP.htm", "top"}, {"docs/Mid.HTM", "mid"}}},
    {"dot-dot out of the book is ignored",
     {{"page.htm", "<a href=\"../book/Page.HTM\">p</a> <a href=../Other.htm>o</a>"}, {"other.htm", "o"}},
     {{"Page.HTM", "-"}, {"Other.htm", "-"}}},
    {"two stored names",
     {{"index.htm", "<img src=Pic.png>"}, {"pic.PNG", "first"}, {"PIC.png", "last"}},
     {{"Pic.png", "last"}, {"pic.PNG", "last"}, {"PIC.png", "last"}}},
    {"folders stored in two cases",
     {{"index.htm", "<img src=IMG/a.png><img src=IMG/b.png><img src=Img/b.png>"},
      {"Img/a.png", "a"},
      {"img/b.png", "b"}},
     {{"IMG/a.png", "a"}, {"IMG/b.png", "b"}, {"Img/b.png", "b"}}},
    {"percent escapes and addresses that are not files",
     {{"index.htm", "<a href=\"My%20Page.HTM\">m</a><a href=\"HTTP://x/Other.htm\">h</a><a href=\"#Top\">"},
      {"my page.htm", "mine"},
      {"other.htm", "other"}},
     {{"My Page.HTM", "mine"}, {"Other.htm", "-"}}},
    // Names a Windows system wrote in Windows-1252: the extraction writes them in UTF-8, and every
    // way a page of such a book names them reaches them.
    {"Windows-1252 escapes and pages",
     {{"index.htm", "<meta charset=utf-8><a href=\"caf%E9.htm\">c</a><img src=\"Pr%E9face/Ic%F4ne.PNG\">"},
      {"old.htm", "<img src=\"Pr\xE9"
                  "face\\IC\xD4NE.png\"><img src=\"Ic\xF4ne.GIF\">"},
      {"caf\xC3\xA9.htm", "cafe"},
      {"pr\xC3\xA9"
       "face/ic\xC3\xB4ne.png",
       "icon"},
      {"ic\xC3\xB4ne.gif", "gif"}},
     {{"caf\xE9.htm", "cafe"},
      {"Pr\xE9"
       "face/Ic\xF4ne.PNG",
       "icon"},
      {"Ic\xC3\xB4ne.GIF", "gif"},
      {"Pr\xC3\xA9"
       "face/IC\xC3\x94NE.png",
       "-"}}},
    {"references that match nothing",
     {{"index.htm", "<a href=Missing.HTM>m</a> <img src=\"index.htm/Nope.png\">"}},
     {{"Missing.HTM", "-"}}},
};

// Names each instance after the row's description.
INSTANTIATE_TEST_SUITE_P(CaseAliases, ReferenceTable, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return testing::TestNameOf(info.param.what); });

TEST(CaseAliases, AnEncryptedPageIsScannedInMemoryAndLeftAsStored) {
    // Stored in encrypted form, with a reference to Logo.PNG inside.
    const std::string stored = protect::EncryptPageBytes("<html>\r\n<img src=\"Logo.PNG\">\r\n</html>\r\n");
    ExtractedBook book({{"secret.htm", stored}, {"logo.png", "logo"}});
    ReferenceSettler settler(book.root(), book.list);
    settler.SettleAll();
    EXPECT_EQ(book.Read("Logo.PNG"), "logo");
    // The settler reads the page decrypted in memory and writes nothing back into it.
    EXPECT_EQ(book.Read("secret.htm"), stored);
}

TEST(CaseAliases, NothingIsReadOrWrittenThroughALinkTheViewerDidNotMake) {
    TempDir outside;
    WriteFileAndFolders(outside / "planted.htm", "<img src=\"Logo.PNG\">");
    testing::MakeFolder(outside / "target");
    ExtractedBook book({{"index.htm", "<img src=\"IMAGES/Logo.PNG\">"}, {"images/logo.png", "logo"}});
    // Links the book did not get from the viewer: a page and a folder spelling.
    ASSERT_EQ(::symlink((outside / "planted.htm").c_str(), (book.root() + "planted.htm").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "target").c_str(), (book.root() + "IMAGES").c_str()), 0);
    book.list.push_back(book.root() + "planted.htm");
    // Also lists a name the book does not hold at its root.
    book.list.push_back(book.root() + "logo.png");

    ReferenceSettler settler(book.root(), book.list);
    settler.SettleAll();
    // No link is made through the planted IMAGES folder, so IMAGES/Logo.PNG is not settled, and
    // nothing lands in the outside folder.
    EXPECT_TRUE(settler.Links().empty());
    EXPECT_TRUE(ListTree(outside / "target").empty());
    // planted.htm names Logo.PNG, so no such spelling at the root shows that the planted page was
    // not followed.
    EXPECT_FALSE(testing::Exists(book.root() + "Logo.PNG"));
}

TEST(CaseAliases, AnAddressAboutToBeShownIsSettledOnTheSpot) {
    ExtractedBook book({{"docs/chapter.html", "<link rel=stylesheet href=STYLE.css>"},
                        {"docs/style.css", "css"},
                        {"docs/script.htm", "script"}});
    // No SettleAll here: each SettleAddress works alone from an absolute path.
    ReferenceSettler settler(book.root(), book.list);
    // An address a script made, never named in a file.
    EXPECT_TRUE(settler.SettleAddress(book.root() + "DOCS/Script.HTM"));
    EXPECT_EQ(book.Read("DOCS/Script.HTM"), "script");
    // The page's own loads come with it.
    EXPECT_TRUE(settler.SettleAddress(book.root() + "docs/./Chapter.HTML"));
    EXPECT_EQ(book.Read("docs/STYLE.css"), "css");
    EXPECT_FALSE(settler.SettleAddress(book.root() + "docs/none.htm"));
    // Case is matched only below the root: /Book/ differs from the root's own /book/ folder.
    EXPECT_FALSE(settler.SettleAddress(book.dir.Path() + "/Book/docs/chapter.html"));
    // A path that leaves the root and comes back is refused, as a reference would be.
    EXPECT_FALSE(settler.SettleAddress(book.root() + "../book/DOCS/Script.HTM"));
}

// A page of many megabytes that names its pictures in another case among a great many repeats
// of them, and a page that names one file in thousands of spellings: each is read in pieces, and
// the links made stay within the book's bound.
TEST(CaseAliases, LargePagesAndCountlessSpellingsAreSettledWithinBounds) {
    std::string large;
    for (int i = 0; i < 400000; ++i) {
        large += "<img src=\"Pic.GIF\">";
    }
    large += "<img src='IMAGES/Last.PNG'>";
    std::string spellings;
    for (int i = 0; i < 4096; ++i) {
        std::string name = "abcdefghijkl.gif";
        // Bit n of i capitalises the n-th letter, so i from 0 to 4095 gives every case of the
        // twelve letters once, and i = 4095, the all-capital spelling, is written last.
        for (int bit = 0; bit < 12; ++bit) {
            if ((i & (1 << bit)) != 0) {
                name[static_cast<std::size_t>(bit)] =
                    static_cast<char>(name[static_cast<std::size_t>(bit)] - 'a' + 'A');
            }
        }
        spellings += "<img src=" + name + ">";
    }
    ExtractedBook book({{"large.htm", large},
                        {"spellings.htm", spellings},
                        {"pic.gif", "pic"},
                        {"images/last.png", "last"},
                        {"abcdefghijkl.gif", "one"}});
    ReferenceSettler settler(book.root(), book.list);
    settler.SettleAll();
    EXPECT_EQ(book.Read("Pic.GIF"), "pic");
    EXPECT_EQ(book.Read("IMAGES/Last.PNG"), "last");
    // Five files are listed, and the number of links stops exactly at the bound LinkLimit gives
    // for five.
    EXPECT_EQ(settler.Links().size(), CaseAliases::LinkLimit(book.list.size()));
    EXPECT_EQ(book.Read("ABCDEFGHIJKL.gif"), "-") << "past the bound";
}

TEST(CaseAliases, TheWorkerSettlesTheBookAndStopsWhenAsked) {
    std::vector<std::pair<std::string, std::string>> files;
    files.reserve(200);
    for (int i = 0; i < 200; ++i) {
        // Page i links to P(i+1).HTM in capitals; no p200.htm is written.
        files.push_back(
            {"p" + std::to_string(i) + ".htm", "<a href=\"P" + std::to_string(i + 1) + ".HTM\">"});
    }
    ExtractedBook book(files);
    ReferenceSettler settler(book.root(), book.list);
    settler.StartBackground();
    // Starting and stopping twice checks that the worker can be stopped early and started again.
    settler.StopBackground();
    settler.StartBackground();
    settler.StopBackground();
    // Whatever the worker did not reach, an address still settles on its own.
    EXPECT_TRUE(settler.SettleAddress(book.root() + "P7.HTM"));
    settler.SettleAll();
    // SettleAll reaches the last page; the reference to P200 has no file to reach.
    EXPECT_EQ(book.Read("P199.HTM"), "<a href=\"P200.HTM\">");
    EXPECT_EQ(book.Read("P200.HTM"), "-");
}

// The viewer ending while its first page names one file in thousands of spellings, or while a
// book's shadowed files are linked: the end is asked for before every reference and every link,
// so the settling returns after the very next one, and an address settled after that makes none.
TEST(CaseAliases, AnEndRequestedStopsTheSettlingAtTheNextReference) {
    std::string spellings;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 512; ++i) {
        // Nine letters give 512 spellings of the one stored file, built the same way as above.
        std::string name = "abcdefghi.gif";
        for (int bit = 0; bit < 9; ++bit) {
            if ((i & (1 << bit)) != 0) {
                name[static_cast<std::size_t>(bit)] =
                    static_cast<char>(name[static_cast<std::size_t>(bit)] - 'a' + 'A');
            }
        }
        spellings += "<img src=" + name + ">";
        // Stored in another case after the first spelling: a shadowed file each.
        files.emplace_back("shadow/s" + std::to_string(i) + ".txt", "older");
        // Stored after its lowercase twin, so each s<i>.txt is shadowed and LinkShadowedFiles
        // would link it.
        files.emplace_back("shadow/S" + std::to_string(i) + ".txt", "later");
    }
    files.emplace_back("index.htm", spellings);
    files.emplace_back("abcdefghi.gif", "one");
    const auto shadowLinks = [](const ExtractedBook& book) {
        std::size_t links = 0;
        for (int i = 0; i < 512; ++i) {
            links +=
                std::filesystem::is_symlink(book.root() + "shadow/s" + std::to_string(i) + ".txt") ? 1 : 0;
        }
        return links;
    };
    for (const std::size_t answersBeforeTheEnd : {0, 10, 100}) {
        SCOPED_TRACE(answersBeforeTheEnd);
        ExtractedBook book(files);
        std::size_t asked = 0;
        std::size_t askedAgain = 0;
        bool ended = false;
        // Answers no for the first answersBeforeTheEnd asks, then yes; askedAgain counts the asks
        // after the first yes.
        ReferenceSettler settler(book.root(), book.list, [&] {
            askedAgain += ended ? 1 : 0;
            ended = ++asked > answersBeforeTheEnd;
            return ended;
        });
        // Only index.htm is settled, so every link made here comes from its spellings, at most one
        // per no answer.
        settler.SettleAddress(book.root() + "index.htm");
        EXPECT_LE(settler.Links().size(), answersBeforeTheEnd);
        EXPECT_GE(settler.Links().size() + 2, answersBeforeTheEnd) << "every answer counted";
        settler.LinkShadowedFiles();
        settler.SettleAll();
        // The callback has already said stop, so neither call may link a shadowed file.
        EXPECT_EQ(shadowLinks(book), 0u);
        EXPECT_LE(askedAgain, 8u) << "no scanning on and on once it said stop";
        settler.RemoveLinks();
    }
    ExtractedBook book(files);
    std::size_t asked = 0;
    ReferenceSettler settler(book.root(), book.list, [&] { return ++asked > 10; });
    settler.LinkShadowedFiles();
    // The callback is asked before each link: ten answers of no give exactly ten links, and the
    // eleventh ask stops the linking.
    EXPECT_EQ(shadowLinks(book), 10u);
}

} // namespace
} // namespace vellumark::references
