/*
 * Runs the build command. It parses and checks the options, checks the viewer program, plans the
 * book with PlanBook and inspects it with InspectBook, printing warnings and reference problems
 * before anything is written. It then writes the viewer copy (left out with --archive) and the ZIP
 * archive into a temporary file beside the book, sets its mode and renames it over the book.
 * Finally it opens the result as the viewer would, to confirm the archive starts where it was
 * written. Every refusal before the temporary file exists leaves an existing book untouched.
 */
#include "archive/extract.h"
#include "archive/find_pattern.h"
#include "book_config.h"
#include "book_inspection.h"
#include "book_plan.h"
#include "command_line.h"
#include "commands.h"
#include "config_keys.h"
#include "file_io.h"
#include "password_input.h"
#include "progress_bar.h"
#include "source_tree.h"
#include "support/viewer_mark.h"
#include "tool_error.h"
#include "zip_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vellumark::book {

namespace {

// Printed as it stands on --help; the options it describes are those in the table passed to
// ParseArguments in RunBuild.
constexpr const char* BuildHelp = R"(Usage: vellumark-book build SRC_DIR -o BOOK [OPTIONS]

Makes BOOK: a copy of the viewer program with a ZIP archive of every file in
SRC_DIR appended. Started, BOOK extracts the folder and shows its first page.
With --archive, BOOK is the archive alone, a document that an installed viewer
opens (name it NAME.vmbook, so that the desktop opens it with the viewer).

Options:
  -o, --output BOOK           the book to write (replaced when it exists)
      --archive               write the archive alone, without the viewer
                              program: smaller, never run, opened by the
                              viewer installed on the reader's system
      --viewer EXE            the viewer program to copy (default: 'vellumark'
                              next to vellumark-book, or in the folder above
                              it as in a build tree)
      --set SECTION.KEY=VALUE add or replace a key of KESTRA.CFG (repeatable);
                              SRC_DIR/KESTRA.CFG is the starting point when it
                              exists; unknown keys and values of the wrong
                              kind are refused (see kestra.cfg(5))
      --first PATH            open the book on the page PATH inside SRC_DIR
                              (sets HTML.First and stores PATH so that it wins)
      --password-file FILE    lock the book with the viewer password on the
                              first line of FILE
      --password -            read the viewer password from standard input
                              (prompted for, not echoed, on a terminal)
      --password PW           the viewer password on the command line, where
                              other users can see it (for scripts only)
      --encrypt GLOB          store the pages whose path inside SRC_DIR matches
                              GLOB (shell pattern, '*' also crosses '/') in the
                              encrypted page format (repeatable); see below
                              what it does not do
      --exclude GLOB          leave out the files and folders whose path inside
                              SRC_DIR matches GLOB (the same patterns as
                              --encrypt; a folder goes with all it holds;
                              repeatable), e.g. for Sphinx output:
                              --exclude _sources --exclude .buildinfo
                              --exclude .doctrees
      --strict                a reference that names no file of the book is an
                              error: nothing is written
  -h, --help                  show this help

--encrypt hides pages from casual reading only: the key that unscrambles them
is the same in every viewer, so a determined reader can read every encrypted
page. It is no protection for secrets; neither are page passwords, which stand
in the page itself.

A page asks for a password before showing what follows a line such as
  <!-- PASSWORD="opensesame" PAGE="answers" -->
(never on the page's first line; PAGE names the entry the password may be
remembered under). Pages that are encrypted or ask for a password are stored
with CR LF line ends, since the viewer ends lines at carriage returns only;
the summary names them, and every page that asks for a password.

Every reference of the pages and style sheets (href, src, background, url(),
@import) that names no file of the book is reported with its page, as a
warning (an error with --strict). A reference that finds its file only in
another letter case works in the viewer and is mentioned with --strict only.
Addresses of the web, mail and in-page anchors are not checked.

Entries are sorted by name; the first is always a deflated file, so the viewer
finds the archive. The viewer opens the last entry whose path contains
HTML.First (default index.html); of several matches, the shallowest (then the
shortest path, then the first by name) is stored last, and the page the book
opens on is printed. A First that matches no file is refused. A progress bar is
drawn on stderr for large books.
)";

// Level 9 packs within a percent or two of libdeflate's slowest levels at several times the speed.
constexpr int CompressionLevel = 9;

// Removes the half-written book unless the build got to the end.
class TemporaryBook {
public:
    // mkstemp replaces the six X's in path_ in place and creates the file in the book's own
    // folder, so the final rename stays within one filesystem.
    explicit TemporaryBook(const std::string& bookPath) : path_(bookPath + ".partXXXXXX") {
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            throw ToolError("cannot write " + bookPath + ": " + ErrnoText(errno));
        }
        fd_.Reset(fd);
    }
    // Unless Keep was called after a successful rename, the half-written file is removed on every
    // exit, including a thrown ToolError.
    ~TemporaryBook() {
        if (!kept_) {
            ::unlink(path_.c_str());
        }
    }
    // Copies are refused: two owners would unlink the same name twice.
    TemporaryBook(const TemporaryBook&) = delete;
    TemporaryBook& operator=(const TemporaryBook&) = delete;

    // Hands the descriptor over; the object still owns the file name and removes it unless kept.
    support::UniqueFd TakeDescriptor() { return std::move(fd_); }
    const std::string& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    support::UniqueFd fd_;
    bool kept_ = false;
};

// named tells a --viewer path, reported with its errno, from the default location, where the
// message also suggests building a viewer or naming one.
void CheckViewer(const std::string& viewer, bool named) {
    struct stat info {};
    if (::stat(viewer.c_str(), &info) != 0) {
        if (named) {
            throw ToolError("cannot read viewer " + viewer + ": " + ErrnoText(errno));
        }
        throw ToolError("no viewer program at " + viewer +
                        "; build the viewer or name one with --viewer EXE");
    }
    if (!S_ISREG(info.st_mode)) {
        throw ToolError("viewer " + viewer + " is not a regular file");
    }
    // A regular file that exists may still be unreadable, which would only surface later while
    // copying.
    if (::access(viewer.c_str(), R_OK) != 0) {
        throw ToolError("cannot read viewer " + viewer + ": " + ErrnoText(errno));
    }
    // The viewer takes the first copy of the signature in its own file as the start of its book;
    // one already inside the program (a built book, say) would hide the archive appended now.
    if (archive::FindPatternInFile(viewer, archive::ArchiveSignature(), 1) >= 0) {
        throw ToolError("viewer " + viewer +
                        " already holds a book archive; name the bare viewer program with --viewer EXE");
    }
    // Only a viewer reads the book appended to it; any other program makes a book that opens nothing.
    if (archive::FindPatternInFile(viewer, support::ViewerMark(), 1) < 0) {
        throw ToolError(viewer + " is not a Vellumark viewer program; name the viewer with --viewer EXE");
    }
}

// A setting the viewer would ignore or misread makes a broken book: refused, with the reason.
void CheckCommandLineSetting(const ConfigSetting& setting, const std::string& command) {
    // Each --set is checked against the known keys, so a setting the viewer would ignore stops the
    // build instead of being stored.
    if (const auto unknown = UnknownKeyProblem(setting.section, setting.key)) {
        throw UsageError("--set: " + *unknown, command);
    }
    const ConfigKey& key = *FindConfigKey(setting.section, setting.key);
    // The password key is refused here because --set would store the text as given. The scrambled
    // form is made only from --password or --password-file.
    if (key.kind == ValueKind::Password) {
        throw UsageError("--set: Security.Password holds the scrambled password; give the password with "
                         "--password-file FILE or --password -",
                         command);
    }
    if (const auto wrong = ValueProblem(key, setting.value)) {
        throw UsageError("--set: " + *wrong, command);
    }
}

// Returns no value when neither option is given; giving both is refused rather than having one
// win.
std::optional<std::string> PasswordOption(const ParsedArguments& parsed, const std::string& command) {
    if (parsed.Has("password") && parsed.Has("password-file")) {
        throw UsageError("give either --password or --password-file, not both", command);
    }
    if (parsed.Has("password-file")) {
        return ReadPasswordFile(parsed.Value("password-file"));
    }
    if (!parsed.Has("password")) {
        return std::nullopt;
    }
    // The value "-" means standard input, so a password that is literally "-" cannot be given on
    // the command line.
    if (parsed.Value("password") == "-") {
        return ReadPasswordFromInput(stderr);
    }
    // The warning is printed, but the password is still used.
    std::fputs("vellumark-book build: warning: a password given with --password is visible to other users "
               "(ps) and kept in shell history; use --password-file FILE or --password -\n",
               stderr);
    return parsed.Value("password");
}

// The viewer installed beside this tool. A build tree puts a stripped copy of its viewer beside the
// tool too; without one (the viewer built on its own), the one a folder above.
std::string DefaultViewer() {
    std::string beside = OwnProgramFolder() + "vellumark";
    const std::string above = OwnProgramFolder() + "../vellumark";
    struct stat info {};
    // The folder above is chosen only when nothing exists beside the tool and a regular file
    // exists above. Otherwise the beside path is returned even when missing, so CheckViewer
    // reports "no viewer program" at that path.
    if (::stat(beside.c_str(), &info) != 0 && ::stat(above.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return AbsolutePath(above);
    }
    return beside;
}

void Warn(const std::string& text) {
    std::fprintf(stderr, "vellumark-book build: warning: %s\n", text.c_str());
}

// Broken references are warnings, or with --strict errors that stop the build before anything is
// written. References that only work in another letter case, or through the Windows-1252 bytes of
// an escape, are mentioned under --strict.
void ReportReferences(const std::vector<ReferenceProblem>& problems, bool strict) {
    // Counts only real breaks: references that work through another letter case or spelling never
    // count towards the --strict failure.
    std::size_t broken = 0;
    for (const auto& problem : problems) {
        const std::string where = problem.file + ": '" + problem.reference + "'";
        // Case-only matches are silent without --strict and a note with it.
        if (problem.otherCaseOnly) {
            if (strict) {
                std::fprintf(stderr,
                             "vellumark-book build: note: %s finds its file only in another letter case or "
                             "Windows-1252 spelling (the viewer allows that)\n",
                             where.c_str());
            }
            continue;
        }
        ++broken;
        const std::string what =
            where + (problem.leavesTheBook ? " leads outside the book" : " names no file of the book");
        if (strict) {
            std::fprintf(stderr, "vellumark-book build: error: %s\n", what.c_str());
        } else {
            Warn(what);
        }
    }
    // Every problem is printed before the throw. For example, two broken references under --strict
    // give two error lines, then "2 broken references (--strict): no book written".
    if (strict && broken > 0) {
        throw ToolError(std::to_string(broken) + (broken == 1 ? " broken reference" : " broken references") +
                        " (--strict): no book written");
    }
}

// An empty list prints nothing, not even its heading.
void PrintPageList(const char* heading, const std::vector<std::string>& pages) {
    if (pages.empty()) {
        return;
    }
    std::printf("%s (%zu):\n", heading, pages.size());
    for (const auto& page : pages) {
        std::printf("  %s\n", page.c_str());
    }
}

// A password page "a.htm" remembered under x and y is listed as: a.htm (remembered as "x", "y").
void PrintPageSummary(const BookInspection& inspection) {
    PrintPageList("encrypted, hidden from casual reading only (every viewer holds the key)",
                  inspection.encryptedPages);
    std::vector<std::string> asking;
    for (const auto& page : inspection.passwordPages) {
        std::string line = page.name + " (remembered as";
        for (std::size_t i = 0; i < page.pageNames.size(); ++i) {
            line += (i == 0 ? " \"" : ", \"") + page.pageNames[i] + "\"";
        }
        asking.push_back(line + ")");
    }
    PrintPageList("asking for a password", asking);
    PrintPageList("stored with CR LF line ends, so the viewer reads their lines", inspection.lineEndPages);
}

} // namespace

int RunBuild(const std::vector<std::string>& args) {
    const std::string command = "build";
    // Per the help text, the option flags mark which options take a value (output, set, first and
    // the rest) and which may repeat (set, encrypt, exclude).
    const auto parsed = ParseArguments(args,
                                       {{"output", 'o', true, false},
                                        {"viewer", '\0', true, false},
                                        {"archive", '\0', false, false},
                                        {"set", '\0', true, true},
                                        {"password", '\0', true, false},
                                        {"password-file", '\0', true, false},
                                        {"first", '\0', true, false},
                                        {"encrypt", '\0', true, true},
                                        {"exclude", '\0', true, true},
                                        {"strict", '\0', false, false},
                                        {"help", 'h', false, false}},
                                       command);
    // --help is answered before any other option is checked.
    if (parsed.Has("help")) {
        std::fputs(BuildHelp, stdout);
        return ExitOk;
    }
    if (parsed.Positionals().size() != 1) {
        throw UsageError(parsed.Positionals().empty() ? "no SRC_DIR given" : "only one SRC_DIR may be given",
                         command);
    }
    if (!parsed.Has("output")) {
        throw UsageError("no book given (-o BOOK)", command);
    }
    PlanRequest request;
    request.sourceFolder = parsed.Positionals()[0];
    request.bookPath = parsed.Value("output");
    // Each --set is parsed and checked at once, so the first bad one stops the run; the order is
    // kept for ApplyConfigSettings.
    for (const auto& text : parsed.Values("set")) {
        request.settings.push_back(ParseConfigSetting(text, command));
        CheckCommandLineSetting(request.settings.back(), command);
    }
    if (parsed.Has("first")) {
        // EntryNameOf strips leading "./" and '/', so "./index.html" becomes "index.html"; "./"
        // alone becomes empty and is refused.
        request.firstPage = EntryNameOf(parsed.Value("first"));
        if (request.firstPage->empty()) {
            throw UsageError("--first wants the path of a page inside SRC_DIR", command);
        }
    }
    request.encryptGlobs = parsed.Values("encrypt");
    request.excludeGlobs = parsed.Values("exclude");
    const bool strict = parsed.Has("strict");
    if (request.bookPath.empty() || request.sourceFolder.empty()) {
        throw UsageError("empty path given", command);
    }

    // The archive alone carries no program: a viewer installed on the reader's system opens it.
    const bool archiveOnly = parsed.Has("archive");
    const bool viewerNamed = parsed.Has("viewer");
    if (archiveOnly && viewerNamed) {
        throw UsageError("--archive writes no viewer program: leave out --viewer", command);
    }
    // With --archive the viewer path stays empty and is never used.
    const std::string viewer = archiveOnly   ? std::string()
                               : viewerNamed ? parsed.Value("viewer")
                                             : DefaultViewer();
    if (!archiveOnly) {
        CheckViewer(viewer, viewerNamed);
    }
    // The password is read only after the viewer check, so a bad viewer fails before any prompt.
    request.password = PasswordOption(parsed, command);

    // Planning and inspection read the whole source before the temporary file is made. Their
    // errors, and a --strict failure in ReportReferences, leave any existing book as it was.
    const BookPlan plan = PlanBook(request);
    for (const auto& warning : plan.warnings) {
        Warn(warning);
    }
    const BookInspection inspection = InspectBook(plan);
    for (const auto& warning : inspection.warnings) {
        Warn(warning);
    }
    ReportReferences(inspection.referenceProblems, strict);

    TemporaryBook temporary(request.bookPath);
    // OutputFile takes the descriptor, while the temporary still owns the name for clean-up.
    OutputFile out(temporary.TakeDescriptor(), request.bookPath);
    if (!archiveOnly) {
        out.AppendFileContent(viewer);
    }
    // The archive starts right after the copied viewer, or at offset 0 with --archive; this offset
    // is checked after the rename.
    const std::uint64_t archiveStart = out.Size();

    // Progress is measured in planned input bytes, not in bytes written, since done adds each
    // entry's item.size.
    ProgressBar progress(stderr, "Building", plan.inputBytes);
    ZipWriter zip(out, request.bookPath, CompressionLevel);
    std::string content;
    std::uint64_t done = 0;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const auto& entry = plan.entries[i];
        const DosTime time = DosTimeFromUnix(entry.item.modified);
        // Folders add no bytes and leave the progress bar unchanged.
        if (entry.item.isFolder) {
            zip.AddFolder(entry.item.name, time, entry.item.mode);
            continue;
        }
        LoadEntryContent(entry, content);
        // The last argument is true only for entry 0, which PlanBook made a file, because the
        // viewer finds the archive by the header of a deflated file.
        zip.AddFile(entry.item.name, content, time, entry.item.mode, i == 0);
        done += entry.item.size;
        progress.Update(done);
    }
    zip.Finish();
    progress.Finish();

    // A book program is run; the archive alone is a document, readable by all as the book is.
    if (::fchmod(out.Descriptor(), archiveOnly ? 0644 : 0755) != 0) {
        throw ToolError("cannot set the permissions of " + request.bookPath + ": " + ErrnoText(errno));
    }
    // The size is read before Close, while the descriptor is still open.
    const std::uint64_t bookSize = out.Size();
    out.Close();
    // rename replaces an existing book in one step. On failure the destructor removes the
    // temporary file and the old book stays.
    if (::rename(temporary.Path().c_str(), request.bookPath.c_str()) != 0) {
        throw ToolError("cannot write " + request.bookPath + ": " + ErrnoText(errno));
    }
    // From here the temporary name no longer exists, so the destructor must not unlink it.
    temporary.Keep();

    // The viewer must meet the archive exactly where it was written; anything else is a broken book.
    archive::ExtractionState check;
    check.SourceExe = request.bookPath;
    const auto found = archive::LocateAttachedArchive(check, true);
    // A negative result (no archive found) also fails this comparison. The renamed book is left in
    // place, but the error reports both offsets.
    if (found != static_cast<std::int64_t>(archiveStart)) {
        throw ToolError("the viewer would not find the archive in " + request.bookPath + " (found at " +
                        std::to_string(found) + ", written at " + std::to_string(archiveStart) + ")");
    }

    if (archiveOnly) {
        std::printf("%s: %zu entries, %llu bytes (the archive alone, for an installed viewer)\n",
                    request.bookPath.c_str(), zip.EntryCount(), static_cast<unsigned long long>(bookSize));
    } else {
        // The archive size is the book size minus archiveStart, the bytes of the copied viewer.
        std::printf("%s: %zu entries, %llu bytes (viewer %llu, archive %llu)\n", request.bookPath.c_str(),
                    zip.EntryCount(), static_cast<unsigned long long>(bookSize),
                    static_cast<unsigned long long>(archiveStart),
                    static_cast<unsigned long long>(bookSize - archiveStart));
    }
    std::printf("opens on %s", plan.firstPage.c_str());
    // The note appears only when First matches more than one file, where stored order decides the
    // page.
    if (plan.firstPageMatches > 1) {
        std::printf(" (HTML.First '%s' matches %zu files; this one is stored last, so it wins)",
                    plan.firstValue.c_str(), plan.firstPageMatches);
    }
    std::printf("\n");
    PrintPageSummary(inspection);
    return ExitOk;
}

} // namespace vellumark::book
