// The book tool run as users run it: a real process on real folders, its books read back by its own
// list and extract, by Info-ZIP's unzip, and by the probe program that carries them.

#include "archive/extract.h"
#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "support/profile_reader.h"
#include "test_support/process_runner.h"
#include "test_support/stored_formats.h"
#include "test_support/temp_dir.h"
#include "tools/book/book_files.h"
#include "tools/book/book_tool_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

// A source folder with the shapes a book meets: nested folders, an empty file, binary data that
// does not compress, a configuration file in a subfolder, and an empty folder.
std::map<std::string, std::string> SampleTree() {
    std::string page = "<html><body>\r\n";
    for (int i = 0; i < 200; ++i) {
        page += "<p>Line " + std::to_string(i) + " of a page that compresses well.</p>\r\n";
    }
    page += "</body></html>\r\n";
    // The binary file is built in three parts: 70000 bytes from NoiseBytes with seed 1, then 50000
    // zero bytes, then 3000 bytes with seed 2. That makes 123000 bytes in all, with a run of zeros
    // between the two noisy parts.
    std::string binary = NoiseBytes(70000, 1);
    binary += std::string(50000, '\0');
    binary += NoiseBytes(3000, 2);
    // std::map keeps the names in byte order, so callers that loop over the tree meet "chapters/…"
    // first and "z-last.txt" last, whatever order they are listed in here.
    return {
        {"index.html", page},
        {"empty.txt", ""},
        {"images/noise.bin", binary},
        {"chapters/part one/deeper/page.htm", "<p>deep</p>\r\n"},
        {"settings/KESTRA.CFG", "[Window]\r\nCaption=Nested\r\n"},
        {"z-last.txt", "the end\n"},
    };
}

// The names are relative and use forward slashes. Joining each one to root with a single slash
// puts a name such as "images/noise.bin" in a subfolder of root.
void WriteTree(const std::string& root, const std::map<std::string, std::string>& files) {
    const std::string folder = root + "/";
    for (const auto& [name, bytes] : files) {
        WriteFileAndFolders(folder + name, bytes);
    }
}

// What the viewer's extraction makes of a tree: files holding KESTRA.CFG land at the root.
std::map<std::string, std::string> AsExtracted(const std::map<std::string, std::string>& files) {
    // Mirrors the viewer's rule for configuration files. Any name containing "KESTRA.CFG" is keyed
    // by its last path part, so "settings/KESTRA.CFG" becomes "KESTRA.CFG". If two names end up
    // with the same key, the one later in map order wins.
    std::map<std::string, std::string> result;
    for (const auto& [name, bytes] : files) {
        // This is a case-sensitive substring test, so a name like "KESTRA.CFG.bak" would also be
        // moved to the root.
        const bool config = name.find("KESTRA.CFG") != std::string::npos;
        result[config ? fs::path(name).filename().string() : name] = bytes;
    }
    return result;
}

// Covers the full cycle: build a book from the sample tree, check that list names every file and
// folder, then check that extract gives back the same bytes.
TEST_F(BookToolTest, BuildListExtractGivesBackEveryFile) {
    const auto files = SampleTree();
    WriteTree(Source(), files);
    // An empty folder can't be expressed in the file map, so it is made by hand after WriteTree.
    fs::create_directories(Source() + "/empty folder");
    BuildOk();

    const auto listed = RunTool({"list", Book()});
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    for (const auto& [name, bytes] : files) {
        // Matching " name\n" with a leading space and a trailing newline makes each name match
        // only as a whole listed name, not as the tail of a longer one.
        EXPECT_NE(listed.out.find(" " + name + "\n"), std::string::npos) << name << "\n" << listed.out;
    }
    EXPECT_NE(listed.out.find("empty folder/"), std::string::npos) << listed.out;
    // None of these names leave the folder, so no entry may be reported as refused.
    EXPECT_EQ(listed.out.find("refused"), std::string::npos) << listed.out;

    // The nested settings/KESTRA.CFG comes back at the root, so the result is compared with
    // AsExtracted rather than with the source map.
    EXPECT_EQ(ExtractOk(Book()), AsExtracted(files));
    EXPECT_TRUE(fs::is_directory(Out() + "/empty folder"));
}

// A book must be runnable, and two builds of the same unchanged source must give identical bytes.
// Nothing that changes between runs may end up in the output.
TEST_F(BookToolTest, BookIsExecutableAndReproducible) {
    WriteTree(Source(), SampleTree());
    BuildOk();
    struct stat info {};
    ASSERT_EQ(::stat(Book().c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits from st_mode, leaving only the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    const std::string first = ReadFile(Book());
    BuildOk();
    EXPECT_EQ(ReadFile(Book()), first);
}

TEST_F(BookToolTest, UnzipAcceptsTheBook) {
    WriteTree(Source(), SampleTree());
    BuildOk();
    // Info-ZIP's unzip -t checks every entry, so a zero exit means an independent reader accepts
    // all the CRCs and sizes.
    const auto tested = RunProcess({"unzip", "-t", Book()});
    EXPECT_EQ(tested.exitCode, 0) << Describe(tested);
    // Offsets are those of the whole file, so unzip has nothing to correct.
    EXPECT_EQ(tested.out.find("extra bytes"), std::string::npos) << tested.out;
    // Info-ZIP reports offset problems as warnings on standard error, so any warning there fails
    // the test.
    EXPECT_EQ(tested.err.find("warning"), std::string::npos) << tested.err;
    const auto listed = RunProcess({"unzip", "-l", Book()});
    EXPECT_EQ(listed.exitCode, 0) << Describe(listed);
    // The deep name with a space shows that nested folder names are stored in a form unzip reads.
    EXPECT_NE(listed.out.find("chapters/part one/deeper/page.htm"), std::string::npos) << listed.out;
}

// The archive alone (--archive) is the same archive without a program: list, extract and search
// read it as they read a book program, and it is a document, not something to run.
TEST_F(BookToolTest, TheArchiveAloneRoundTrips) {
    auto files = SampleTree();
    files["chapters/found.htm"] = "<html><title>Found</title><p>a rare phrase</p></html>";
    WriteTree(Source(), files);
    // The ".vmbook" name is just where the output goes; the --archive flag is what makes the tool
    // write the archive without a program.
    const std::string book = scratch_ / "book.vmbook";
    const auto built = RunTool({"build", Source(), "-o", book, "--archive"});
    ASSERT_EQ(built.exitCode, 0) << Describe(built);
    EXPECT_NE(built.out.find("the archive alone"), std::string::npos) << built.out;

    const std::string bytes = ReadFile(book);
    // With no program in front, the file must begin right away with the ten signature bytes.
    EXPECT_EQ(bytes.substr(0, 10), archive::ArchiveSignature());
    struct stat info {};
    ASSERT_EQ(::stat(book.c_str(), &info), 0);
    // The archive alone is written as 0644, not 0755, because it is a document and not a program.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    const auto listed = RunTool({"list", book});
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    for (const auto& [name, content] : files) {
        EXPECT_NE(listed.out.find(" " + name + "\n"), std::string::npos) << name << "\n" << listed.out;
    }
    EXPECT_EQ(ExtractOk(book), AsExtracted(files));
    const auto found = RunTool({"search", book, "rare phrase"});
    // The search output is one line per match: the entry name, a tab, then the text of the page's
    // <title>.
    EXPECT_EQ(found.exitCode, 0) << Describe(found);
    EXPECT_EQ(found.out, "chapters/found.htm\tFound\n");

    // No program is written, so none may be named.
    const auto both = RunTool({"build", Source(), "-o", book, "--archive", "--viewer", Probe});
    // Exit code 2 marks a command-line error: --viewer contradicts --archive, and the message
    // names the flag at fault.
    EXPECT_EQ(both.exitCode, 2) << Describe(both);
    EXPECT_NE(both.err.find("--archive"), std::string::npos) << both.err;
}

// The archive starts right after the program, with the ten bytes the viewer searches for, even when
// the first name in order is an empty folder and the first file does not compress.
TEST_F(BookToolTest, FirstEntryCarriesTheSignatureAndIsAFile) {
    // The leading digits fix the order. "0 empty folder" sorts first, so the test shows that a
    // folder is not put ahead of the first file. The noisy "1 noise.bin" then becomes the first
    // entry even though it does not compress.
    fs::create_directories(Source() + "/0 empty folder");
    WriteFileAndFolders(Source() + "/1 noise.bin", NoiseBytes(5000, 3));
    WriteFileAndFolders(Source() + "/2 index.html", "<p>hello</p>");
    BuildOk();

    const std::string book = ReadFile(Book());
    // The probe program's size is where the archive must start, since the book is the program
    // followed by the archive.
    const auto start = static_cast<std::size_t>(fs::file_size(Probe));
    // A ZIP local header has 30 fixed bytes before the name. The two-byte name length sits at
    // offset 26, so the book must extend past start + 30.
    ASSERT_GT(book.size(), start + 30);
    EXPECT_EQ(book.substr(0, start), ReadFile(Probe));
    EXPECT_EQ(book.substr(start, 10), archive::ArchiveSignature());
    // Only the low byte of the little-endian name length is read. That is enough here because "1
    // noise.bin" is 11 bytes long.
    const std::size_t nameLength = static_cast<unsigned char>(book[start + 26]);
    EXPECT_EQ(book.substr(start + 30, nameLength), "1 noise.bin");

    // ExtractOk returns only files, so the empty folder is checked on disk on its own.
    EXPECT_EQ(ExtractOk(Book()), (std::map<std::string, std::string>{{"1 noise.bin", NoiseBytes(5000, 3)},
                                                                     {"2 index.html", "<p>hello</p>"}}));
    EXPECT_TRUE(fs::is_directory(Out() + "/0 empty folder"));
}

// The book carries the probe program: started, it finds and extracts itself as the viewer would.
TEST_F(BookToolTest, BookRunAsAProgramExtractsTheSameFiles) {
    const auto files = SampleTree();
    WriteTree(Source(), files);
    BuildOk();

    // The book is run directly. With --keep it leaves its extraction folder behind and prints
    // "ROOT <folder>" so the test can read what it wrote.
    const auto run = RunProcess({Book(), "--keep"});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    const auto rootAt = run.out.find("ROOT ");
    ASSERT_NE(rootAt, std::string::npos) << run.out;
    // rootAt + 5 skips "ROOT ", and the length runs to the next newline. For "ROOT /tmp/x\n" at 0
    // the newline is at 11, so substr(5, 6) gives "/tmp/x".
    const std::string root = run.out.substr(rootAt + 5, run.out.find('\n', rootAt) - rootAt - 5);
    ASSERT_FALSE(root.empty());
    // The tree is read before the folder is removed. The removal uses an error_code so that a
    // failed cleanup can't throw, and it happens before the checks so that a failing check still
    // leaves nothing behind.
    const auto extracted = ReadFileTree(root);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    // A line starting with "BOX " would mean the program showed a message box during extraction.
    EXPECT_EQ(run.out.find("BOX "), std::string::npos) << run.out;
    EXPECT_EQ(extracted, AsExtracted(files));
}

// A book made by other tools: Info-ZIP's zip appended to the program.
TEST_F(BookToolTest, BookMadeWithInfoZipOpens) {
    // The names and contents are chosen so that Info-ZIP compresses them with its own settings,
    // which differ from the tool's.
    std::map<std::string, std::string> files{
        {"a.htm", std::string(3000, 'a') + "\r\n"},
        {"sub/b.txt", "text text text text text text text text text\r\n"},
        {"sub/c.htm", "<p>" + std::string(500, 'c') + "</p>"},
    };
    WriteTree(Source(), files);
    // zip runs inside Source() with ".", so the stored names are relative. -D stores no folder
    // entries, -9 compresses as hard as possible and -q keeps the output quiet.
    const auto zipped = RunProcess({"zip", "-9", "-D", "-r", "-q", scratch_ / "plain.zip", "."}, Source());
    ASSERT_EQ(zipped.exitCode, 0) << Describe(zipped);
    // The zip's offsets count from the zip's own start. Prepending the program shifts every entry
    // by the probe's size, and list and extract must still find and read the entries.
    WriteFileAndFolders(Book(), ReadFile(Probe) + ReadFile(scratch_ / "plain.zip"));

    const auto listed = RunTool({"list", Book()});
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    // Because -D left out folder entries, only the three files are counted.
    EXPECT_NE(listed.out.find("3 entries"), std::string::npos) << listed.out;
    EXPECT_EQ(ExtractOk(Book()), files);

    // The bare archive is a book as well: its first header carries the signature.
    const auto bare = RunTool({"extract", scratch_ / "plain.zip", "-C", scratch_ / "bare", "--verify"});
    EXPECT_EQ(bare.exitCode, 0) << Describe(bare);
    EXPECT_EQ(ReadFileTree(scratch_ / "bare"), files);
}

// A stored entry with one byte changed decodes fine; only --verify notices, and names it.
TEST_F(BookToolTest, VerifyNamesTheDamagedEntry) {
    // The noisy file does not compress, so it is stored as is. This makes a flipped byte in the
    // book a flipped byte in the extracted file.
    WriteFileAndFolders(Source() + "/a.htm", std::string(2000, 'a'));
    WriteFileAndFolders(Source() + "/noise.bin", NoiseBytes(4000, 4));
    WriteFileAndFolders(Source() + "/z.htm", std::string(2000, 'z'));
    BuildOk({"--first", "z.htm"});

    std::string book = ReadFile(Book());
    // The first "noise.bin" after the program is the name in its local header; the stored data
    // follows the name directly (no extra field).
    const auto localName = book.find("noise.bin", fs::file_size(Probe));
    ASSERT_NE(localName, std::string::npos);
    // Adding 9 skips the name "noise.bin". Adding 1000 more lands on byte 1000 of its 4000 data
    // bytes, and XOR 0x40 flips one bit there. The sizes stay the same, so only the CRC no longer
    // matches.
    book[localName + 9 + 1000] ^= 0x40;
    WriteFileAndFolders(Book(), book);

    const auto plain = RunTool({"extract", Book(), "-C", Out()});
    // Plain extraction doesn't check CRCs, so it writes the changed bytes and still exits 0.
    EXPECT_EQ(plain.exitCode, 0) << Describe(plain);
    const auto verified = RunTool({"extract", Book(), "-C", scratch_ / "verified", "--verify"});
    // With --verify the run fails with exit 1 and reports only noise.bin. The two untouched pages
    // must not be named.
    EXPECT_EQ(verified.exitCode, 1) << Describe(verified);
    EXPECT_NE(verified.err.find("damaged entry: noise.bin"), std::string::npos) << verified.err;
    EXPECT_EQ(verified.err.find("a.htm"), std::string::npos) << verified.err;
    EXPECT_EQ(verified.err.find("z.htm"), std::string::npos) << verified.err;
}

// Without --viewer the tool takes the viewer installed beside it, or the one a folder above it as
// in a build tree, and says where it looked when there is none.
TEST_F(BookToolTest, DefaultViewerIsFoundBesideOrAboveTheTool) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    // The tool is copied into tree/tools so that the viewer lookup starts from a folder the test
    // controls: beside it in tree/tools, and one folder up in tree.
    const std::string tool = scratch_ / "tree/tools/vellumark-book";
    fs::create_directories(scratch_ / "tree/tools");
    fs::copy_file(Tool, tool);
    // The owner exec bit is added so the copy can be started as a program.
    fs::permissions(tool, fs::perms::owner_exec, fs::perm_options::add);

    const auto missing = RunProcess({tool, "build", Source(), "-o", Book()});
    EXPECT_EQ(missing.exitCode, 1) << Describe(missing);
    // With no viewer in either place, the error names the path beside the tool,
    // "tree/tools/vellumark".
    EXPECT_NE(missing.err.find("no viewer program at " + scratch_ / "tree/tools/vellumark"),
              std::string::npos)
        << missing.err;

    // Placing the probe in tree/, one folder above the tool, stands in for the layout of a build
    // tree.
    fs::copy_file(Probe, scratch_ / "tree/vellumark");
    const auto above = RunProcess({tool, "build", Source(), "-o", Book()});
    ASSERT_EQ(above.exitCode, 0) << Describe(above);
    // The book must begin with exactly the probe's bytes, which shows the viewer found above was
    // the one packed.
    EXPECT_EQ(ReadFile(Book()).substr(0, fs::file_size(Probe)), ReadFile(Probe));
}

#ifdef VELLUMARK_VIEWER_EXE
// A book built by this tree's book tool carries the viewer as the package does: without debugging
// information or a symbol table, a fraction of the viewer the build runs.
TEST_F(BookToolTest, BooksOfTheBuildTreeCarryAStrippedViewer) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    // No --viewer is given, so the tool falls back on the viewer it finds from its own location in
    // this tree.
    const auto built = RunTool({"build", Source(), "-o", Book()});
    ASSERT_EQ(built.exitCode, 0) << Describe(built);
    const auto sections = RunProcess({"readelf", "--section-headers", "--wide", Book()});
    ASSERT_EQ(sections.exitCode, 0) << Describe(sections);
    // Finding .text shows that readelf read real ELF section headers. Without it, the checks for
    // missing sections below would prove nothing.
    EXPECT_NE(sections.out.find(".text"), std::string::npos) << sections.out;
    for (const char* kept : {".debug_info", ".debug_line", ".symtab"}) {
        EXPECT_EQ(sections.out.find(kept), std::string::npos) << kept << " is in the book:\n" << sections.out;
    }
}
#endif

// A name that climbs out of the extraction folder is listed as refused and never written.
TEST_F(BookToolTest, NamesLeavingTheFolderAreMarkedAndNotWritten) {
    // The 500-byte index.html sorts before "zz/evil.htm", so the damaged entry is not the first
    // one.
    WriteFileAndFolders(Source() + "/index.html", std::string(500, 'a'));
    WriteFileAndFolders(Source() + "/zz/evil.htm", "<p>evil</p>");
    BuildOk();
    std::string book = ReadFile(Book());
    const auto name = book.find("zz/evil.htm", fs::file_size(Probe));
    ASSERT_NE(name, std::string::npos);
    // Replacing the three bytes "zz/" with "../" keeps the name length, so no stored size or
    // offset changes. Only the first copy of the name after the program is changed.
    book.replace(name, 3, "../");
    WriteFileAndFolders(Book(), book);

    const auto listed = RunTool({"list", Book()});
    EXPECT_EQ(listed.exitCode, 0) << Describe(listed);
    // list still shows the refused name, marked, and the summary counts it. It exits 0 because the
    // refusal is reported rather than treated as an error.
    EXPECT_NE(listed.out.find("../evil.htm  [refused: not extracted]"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("2 entries, 1 refused"), std::string::npos) << listed.out;

    const auto extracted = RunTool({"extract", Book(), "-C", Out()});
    EXPECT_EQ(extracted.exitCode, 0) << Describe(extracted);
    // The name would climb one level up from the destination. The test checks that no evil.htm
    // appeared there and that the destination holds only index.html.
    EXPECT_FALSE(fs::exists(scratch_ / "evil.htm"));
    EXPECT_EQ(ReadFileTree(Out()),
              (std::map<std::string, std::string>{{"index.html", std::string(500, 'a')}}));
}

// The viewer's message boxes reach the console, and a run that showed an error box fails.
TEST_F(BookToolTest, MessageBoxesArePrintedAndFailTheRun) {
    // a.htm sorts before index.html, so it is written before the walk reaches the damaged name.
    // That is why it is the only file extracted.
    WriteFileAndFolders(Source() + "/a.htm", std::string(500, 'a'));
    WriteFileAndFolders(Source() + "/index.html", "<p>b</p>");
    BuildOk();
    std::string book = ReadFile(Book());
    const auto name = book.find("index.html", fs::file_size(Probe));
    ASSERT_NE(name, std::string::npos);
    book[name] = '\0'; // an empty stored name ends the walk with a message
    WriteFileAndFolders(Book(), book);

    const auto result = RunTool({"extract", Book(), "-C", Out()});
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    // The viewer's message text is matched character for character, as the viewer produces it.
    EXPECT_NE(result.err.find("Archive error..: Error retreiving filename.\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFileTree(Out()), (std::map<std::string, std::string>{{"a.htm", std::string(500, 'a')}}));
}

TEST_F(BookToolTest, SetAddsAndReplacesConfigurationKeys) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    WriteFileAndFolders(Source() + "/KESTRA.CFG",
                        "; kept\r\n[Window]\r\nCaption=Old\r\nWidth=800\r\n\r\n[Other]\r\nA=1\r\n");
    // Section and key names in --set are matched without regard to case, so "window.caption"
    // replaces the existing Caption.
    BuildOk({"--set", "window.caption=New Title", "--set", "Window.Height=600", "--set",
             "HTML.First=index.htm", "--set", "Buttons.BackText= spaced "});
    // The existing file keeps its comment line, its order and its CRLF endings. A new key in an
    // existing section goes after that section's last key, before the blank line. Each new section
    // is added at the end after a blank line. A value with spaces at either end is written in
    // quotes.
    EXPECT_EQ(ExtractOk(Book()).at("KESTRA.CFG"),
              "; kept\r\n[Window]\r\nCaption=New Title\r\nWidth=800\r\nHeight=600\r\n\r\n[Other]\r\nA=1\r\n"
              "\r\n[HTML]\r\nFirst=index.htm\r\n\r\n[Buttons]\r\nBackText=\" spaced \"\r\n");
    support::ProfileReader reader(Out() + "/KESTRA.CFG");
    // The profile reader removes the quotes again, so the spaces survive the round trip.
    EXPECT_EQ(reader.ReadString("Buttons", "BackText", ""), " spaced ");
    EXPECT_EQ(reader.ReadString("Window", "Caption", ""), "New Title");
}

TEST_F(BookToolTest, SetMakesAConfigurationWhenTheFolderHasNone) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    BuildOk({"--set", "Window.Caption=Made"});
    // When there is no file to edit, the new file starts directly with its section, without a
    // leading blank line.
    EXPECT_EQ(ExtractOk(Book()).at("KESTRA.CFG"), "[Window]\r\nCaption=Made\r\n");
}

// Extraction writes every KESTRA.CFG at the root, later over earlier: the root one must be last.
TEST_F(BookToolTest, RootConfigurationWinsOverNestedOnes) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    WriteFileAndFolders(Source() + "/KESTRA.CFG", "[Window]\r\nCaption=Root\r\n");
    WriteFileAndFolders(Source() + "/old/KESTRA.CFG", "[Window]\r\nCaption=Old\r\n");
    // Build() is used instead of BuildOk so that the warning on standard error can be checked.
    const auto result = Build();
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    // The nested file still goes into the book, with a warning that it will land at the root.
    EXPECT_NE(result.err.find("warning: old/KESTRA.CFG is extracted to the book's root"), std::string::npos)
        << result.err;
    // The root's contents win, so the root file must be written after the nested one.
    EXPECT_EQ(ExtractOk(Book()).at("KESTRA.CFG"), "[Window]\r\nCaption=Root\r\n");
}

// The viewer looks for the logo in the folder of the page it opens first, in any letter case.
TEST_F(BookToolTest, WarnsWhenTheBooksLogoIsNotWhereTheViewerLooks) {
    // Each case gives the source files, any extra build options, and whether the tool should warn
    // that the logo won't be shown.
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> options;
        bool warned;
    } cases[] = {
        {"default logo beside the first page", {"index.html", "rhcorner.gif"}, {}, false},
        {"default logo at the root, first page in a folder",
         {"lessons/lesson1.html", "rhcorner.gif"},
         {"--first", "lessons/lesson1.html"},
         true},
        {"configured logo in the first page's folder, other letter case",
         {"lessons/lesson1.html", "lessons/Brand.GIF"},
         {"--first", "lessons/lesson1.html", "--set", "Logo.Gif=art\\brand.gif"},
         false},
        {"configured logo only elsewhere",
         {"index.html", "art/brand.gif"},
         {"--set", "Logo.Gif=brand.gif"},
         true},
        {"no logo in the book at all", {"lessons/lesson1.html"}, {"--first", "lessons/lesson1.html"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own TempDir, so no files carry over from one case to the next.
        TempDir scratch;
        const std::string source = scratch / "src";
        for (const auto& name : c.files) {
            WriteFileAndFolders(std::string(source).append("/").append(name), "x");
        }
        std::vector<std::string> args{"build", source, "-o", scratch / "book", "--viewer", Probe};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = RunTool(args);
        ASSERT_EQ(result.exitCode, 0) << Describe(result);
        // The test compares whether the warning appeared with the warning flag the case expects.
        EXPECT_EQ(result.err.find("is not shown: the viewer looks for") != std::string::npos, c.warned)
            << result.err;
    }
}

TEST_F(BookToolTest, PasswordIsStoredScrambled) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    // The password goes into the book's configuration file, but in scrambled form.
    BuildOk({"--password", "Open Sesame"});
    const std::string config = ExtractOk(Book()).at("KESTRA.CFG");
    // The plain text must not appear in the extracted file. UnscrambleValue must turn the stored
    // value back into the original.
    EXPECT_EQ(config.find("Open Sesame"), std::string::npos);
    support::ProfileReader reader(Out() + "/KESTRA.CFG");
    EXPECT_EQ(protect::UnscrambleValue(reader.ReadString("Security", "Password", "")), "Open Sesame");
}

TEST_F(BookToolTest, EncryptStoresMatchingPagesInThePageFormat) {
    const std::string page = "<html>\r\n<p>secret words</p>\r\n</html>\r\n";
    const std::string picture = NoiseBytes(300, 5);
    WriteFileAndFolders(Source() + "/index.html", "<p>open</p>\r\n");
    WriteFileAndFolders(Source() + "/sealed/letter.htm", page);
    WriteFileAndFolders(Source() + "/sealed/picture.png", picture);
    // The first pattern matches both files in sealed/; the second matches nothing. Both problems
    // are warnings only, so the build still exits 0.
    const auto result = Build({"--encrypt", "sealed/*", "--encrypt", "nothing*"});
    ASSERT_EQ(result.exitCode, 0) << Describe(result);
    // Only pages are encrypted: the picture matches the pattern but is left unencrypted, with a
    // warning.
    EXPECT_NE(result.err.find("warning: left sealed/picture.png unencrypted"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("warning: --encrypt 'nothing*' matched no file"), std::string::npos)
        << result.err;

    const auto files = ExtractOk(Book());
    // The encrypted page must equal what the shared page encoder makes of the same bytes.
    EXPECT_EQ(files.at("sealed/letter.htm"), protect::EncryptPageBytes(page));
    EXPECT_EQ(files.at("sealed/picture.png"), picture);
    EXPECT_EQ(files.at("index.html"), "<p>open</p>\r\n");
    // The plain text of the page must not appear anywhere in the book file.
    EXPECT_EQ(ReadFile(Book()).find("secret words"), std::string::npos);
}

// What the tool writes, against bytes fixed once: the tool and the viewer share their encoder, so
// only fixed bytes show a change that would leave books made before it unreadable.
TEST_F(BookToolTest, StoresPasswordAndPagesInTheFixedFormats) {
    WriteFileAndFolders(Source() + "/index.html", "<p>open</p>\r\n");
    WriteFileAndFolders(Source() + "/letter.htm", testing::stored::PlainPage);
    // The inputs and expected outputs all come from stored_formats, which holds fixed bytes rather
    // than the encoder's own results.
    BuildOk({"--password", testing::stored::ViewerPassword, "--encrypt", "letter.htm"});
    const auto files = ExtractOk(Book());
    // The scrambled password is looked for as a whole "Password=…" line ending in CRLF.
    EXPECT_NE(files.at("KESTRA.CFG").find("Password=" + testing::stored::ViewerPasswordScrambled + "\r\n"),
              std::string::npos);
    EXPECT_EQ(files.at("letter.htm"), testing::stored::EncryptedPageAsBuilt);
}

// Rebuilding a book inside its own source folder must not pack the old book.
TEST_F(BookToolTest, BookInsideItsSourceFolderIsLeftOut) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    // The book is written inside the folder being packed. The second round therefore finds the
    // first round's book among the source files.
    const std::string book = Source() + "/book.run";
    for (int round = 0; round < 2; ++round) {
        const auto result = RunTool({"build", Source(), "-o", book, "--viewer", Probe});
        ASSERT_EQ(result.exitCode, 0) << Describe(result);
    }
    const auto listed = RunTool({"list", book});
    // "1 entries" means only index.html was packed, and the earlier book.run was left out.
    EXPECT_NE(listed.out.find("1 entries"), std::string::npos) << listed.out;
}

// One bad command line, together with the exit code and message it must produce.
struct ErrorCase {
    const char* title;
    std::vector<std::string> args; // "{S}" source, "{B}" book, "{P}" probe, "{T}" scratch, "{V}" tool
    int exitCode;
    // This part of the error text must appear in standard error after placeholders are filled in;
    // it need not be the whole message.
    const char* message;
};

// Gives gtest the case title to show in messages, instead of a byte dump of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.title;
}

class BookToolErrorTest : public BookToolTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BookToolErrorTest, FailsWithAClearMessage) {
    const ErrorCase& c = GetParam();
    // These files and folders are the inputs that the cases name. There is a file that is not a
    // book, a plain file, an empty folder, a dangling symlink and an over-long path.
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    WriteFileAndFolders(scratch_ / "not-a-book.txt", "plain text, no archive here");
    WriteFileAndFolders(scratch_ / "regular-file", "x");
    fs::create_directories(scratch_ / "empty");
    WriteFileAndFolders(scratch_ / "dangling/index.html", "x");
    // The link points at a path that never exists, so reading link.htm fails with "No such file or
    // directory".
    fs::create_symlink(scratch_ / "nowhere", scratch_ / "dangling/link.htm");
    const std::string longFolder(100, 'f');
    // Inside the source folder scratch_/long, the entry name is 100 + 1 + 100 + 1 + 59 = 261
    // bytes, which is over the viewer's 258.
    WriteFileAndFolders(scratch_ / ("long/" + longFolder + "/" + longFolder + "/" + std::string(59, 'n')),
                        "x");
    const std::string builtBook = scratch_ / "built";
    // A real book, used by the cases that list or extract it or that pass it as the viewer.
    ASSERT_EQ(RunTool({"build", Source(), "-o", builtBook, "--viewer", Probe}).exitCode, 0);

    // Each placeholder is replaced everywhere in the text. After each replacement the search
    // starts again from the beginning.
    const auto fill = [&](std::string text) {
        for (const auto& [key, value] : std::map<std::string, std::string>{{"{S}", Source()},
                                                                           {"{B}", Book()},
                                                                           {"{P}", Probe},
                                                                           {"{T}", scratch_.Path()},
                                                                           {"{V}", Tool}}) {
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
                text.replace(at, key.size(), value);
            }
        }
        return text;
    };
    std::vector<std::string> args;
    for (const auto& arg : c.args) {
        args.push_back(fill(arg));
    }
    const auto result = RunTool(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << Describe(result);
    // The expected message goes through fill as well, so messages that quote paths can name them.
    EXPECT_NE(result.err.find(fill(c.message)), std::string::npos) << Describe(result);
    // Errors go only to standard error, so standard output must stay empty.
    EXPECT_TRUE(result.out.empty()) << Describe(result);
    // A failed run must not leave a book, not even a partly written one.
    EXPECT_FALSE(fs::exists(Book())) << "a failed build leaves no book";
}

// In these cases, exit 2 goes with a command line the tool rejects before doing any work. Exit 1
// goes with problems found in files, folders, the viewer or the settings' values against the
// source.
const ErrorCase ErrorCases[] = {
    {"NoArguments", {}, 2, "Usage: vellumark-book COMMAND"},
    {"UnknownCommand", {"pack"}, 2, "unknown command 'pack'"},
    {"BuildWithoutOutput", {"build", "{S}"}, 2, "no book given (-o BOOK)"},
    {"BuildWithoutSource", {"build", "-o", "{B}"}, 2, "no SRC_DIR given"},
    {"BuildUnknownOption", {"build", "{S}", "-o", "{B}", "--level", "3"}, 2, "unknown option --level"},
    {"BuildBadSetting",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "Caption=x"},
     2,
     "--set wants SECTION.KEY=VALUE"},
    {"BuildEmptyPassword",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--password", ""},
     2,
     "--password must not be empty"},
    {"UnknownKey",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "Window.Captoin=x"},
     2,
     "--set: unknown key Window.Captoin (nearest known key: Window.Caption)"},
    {"UnknownSection",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "Widnow.Width=800"},
     2,
     "--set: unknown section [Widnow] (nearest known key: Window.Width)"},
    {"SizeNotANumber",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "Window.Width=800px"},
     2,
     "--set: Window.Width must be a whole number (such as 800, $320 or 0x320), not '800px'"},
    {"FlagNotZeroOrOne",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "buttons.back=yes"},
     2,
     "--set: Buttons.Back must be 0 or 1, not 'yes'"},
    {"ScrambledPasswordBySet",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "Security.Password=x"},
     2,
     "Security.Password holds the scrambled password"},
    {"FirstMatchesNothing",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "HTML.First=nothere.htm"},
     1,
     "[HTML] First 'nothere.htm' matches no file in {S}; name the first page with --first PATH"},
    {"FirstEmpty",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--set", "HTML.First="},
     1,
     "[HTML] First is empty"},
    {"FirstPathMissing",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--first", "nothere.htm"},
     1,
     "--first nothere.htm: no such file in {S}"},
    {"ViewerNotAViewer",
     {"build", "{S}", "-o", "{B}", "--viewer", "/bin/true"},
     1,
     "/bin/true is not a Vellumark viewer program"},
    {"ViewerIsTheBookTool",
     {"build", "{S}", "-o", "{B}", "--viewer", "{V}"},
     1,
     "{V} is not a Vellumark viewer program"},
    {"TwoPasswordSources",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--password", "x", "--password-file",
      "{T}/regular-file"},
     2,
     "give either --password or --password-file, not both"},
    {"PasswordFileMissing",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--password-file", "{T}/missing"},
     1,
     "cannot read {T}/missing: No such file or directory"},
    {"PasswordFromEmptyInput",
     {"build", "{S}", "-o", "{B}", "--viewer", "{P}", "--password", "-"},
     1,
     "no password on standard input"},
    {"ListWithoutBook", {"list"}, 2, "no BOOK given"},
    {"ExtractWithoutDestination", {"extract", "{T}/built"}, 2, "no destination given (-C DIR)"},
    {"MissingSource",
     {"build", "{T}/missing", "-o", "{B}", "--viewer", "{P}"},
     1,
     "cannot read folder {T}/missing: No such file or directory"},
    {"SourceIsAFile", {"build", "{T}/regular-file", "-o", "{B}", "--viewer", "{P}"}, 1, "Not a directory"},
    {"SourceWithoutFiles",
     {"build", "{T}/empty", "-o", "{B}", "--viewer", "{P}"},
     1,
     "no files to put in the book"},
    {"UnreadableFile",
     {"build", "{T}/dangling", "-o", "{B}", "--viewer", "{P}"},
     1,
     "cannot read {T}/dangling/link.htm: No such file or directory"},
    {"NameTooLongForTheViewer",
     {"build", "{T}/long", "-o", "{B}", "--viewer", "{P}"},
     1,
     "is too long a name for the viewer, which reads names of up to 258 bytes"},
    {"MissingViewer", {"build", "{S}", "-o", "{B}", "--viewer", "{T}/no-viewer"}, 1, "cannot read viewer"},
    {"ViewerIsABook",
     {"build", "{S}", "-o", "{B}", "--viewer", "{T}/built"},
     1,
     "already holds a book archive"},
    {"UnwritableBook",
     {"build", "{S}", "-o", "{T}/regular-file/book", "--viewer", "{P}"},
     1,
     "cannot write {T}/regular-file/book: Not a directory"},
    {"BookIsAFolder", {"build", "{S}", "-o", "{T}/empty", "--viewer", "{P}"}, 1, "Is a directory"},
    {"ListMissingBook", {"list", "{T}/missing"}, 1, "cannot read {T}/missing: No such file or directory"},
    {"ListNotABook", {"list", "{T}/not-a-book.txt"}, 1, "no book archive found in {T}/not-a-book.txt"},
    {"ExtractNotABook", {"extract", "{T}/not-a-book.txt", "-C", "{T}/out"}, 1, "no book archive found in"},
    {"ExtractUnwritable", {"extract", "{T}/built", "-C", "{T}/regular-file/out"}, 1, "cannot create folder"},
};

// Each instance is named after its title, so the titles must be valid gtest names.
INSTANTIATE_TEST_SUITE_P(Cases, BookToolErrorTest, ::testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(BookToolTest, RefusesMoreEntriesThanZipAllows) {
    // 65536 empty files are spread over folders of 1000 each (i / 1000 gives folders 0 to 65). The
    // files alone are one more than 65535.
    for (int i = 0; i < 65536; ++i) {
        const std::string folder = Source() + "/" + std::to_string(i / 1000);
        // The folder is made when its first file, the one where i is a multiple of 1000, is about
        // to be written.
        if (i % 1000 == 0) {
            fs::create_directories(folder);
        }
        ::close(::creat((folder + "/" + std::to_string(i)).c_str(), 0644));
    }
    const auto result = Build();
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    EXPECT_NE(result.err.find("65536 entries, more than the ZIP format's limit of 65535"), std::string::npos)
        << result.err;
    // The count is checked before anything is written, so no book file is left.
    EXPECT_FALSE(fs::exists(Book()));
}

TEST_F(BookToolTest, RefusesAFileOverFourGigabytes) {
    WriteFileAndFolders(Source() + "/index.html", "<p>x</p>");
    const std::string huge = Source() + "/huge.bin";
    WriteFileAndFolders(huge, "");
    // 2^32 + 1 is 4294967297 bytes, past the largest 32-bit size of 4294967295.
    fs::resize_file(huge, (std::uintmax_t{1} << 32) + 1); // sparse: no disk space is used
    const auto result = Build();
    EXPECT_EQ(result.exitCode, 1) << Describe(result);
    EXPECT_NE(result.err.find("huge.bin is larger than the ZIP format's limit of 4 GB"), std::string::npos)
        << result.err;
}

// This uses plain TEST and no fixture: printing help reads no source and writes no book.
TEST(BookToolHelp, EveryCommandExplainsItself) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"build", "--help"}, {"list", "--help"}, {"extract", "-h"}}) {
        const auto result = RunTool(args);
        SCOPED_TRACE(args.front());
        EXPECT_EQ(result.exitCode, 0) << Describe(result);
        // rfind with position 0 can only match at the start, so this checks that standard output
        // begins with the usage line.
        EXPECT_EQ(result.out.rfind("Usage: vellumark-book ", 0), 0u) << result.out;
        EXPECT_TRUE(result.err.empty()) << result.err;
    }
}

} // namespace
} // namespace vellumark::testing
