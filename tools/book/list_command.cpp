/*
 * Implements the list command. It locates the archive and lists its local headers, then extracts
 * the book into a scratch folder with the viewer's extraction code. That extraction shows which
 * entries are encrypted pages, whether a viewer password is set and which page opens first.
 * RunList prints one row per entry with totals, then these findings, and reports damage on stderr.
 * The Interruption must exist before Inspect runs, so that Ctrl+C stops the extraction and the
 * scratch folder is removed as Inspect returns, before EndIfInterrupted ends the process.
 */
#include "app/extraction_report.h"
#include "app/first_page.h"
#include "archive/entry_plan.h"
#include "book_file.h"
#include "command_line.h"
#include "commands.h"
#include "console_message_box.h"
#include "interruption.h"
#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "scratch_folder.h"
#include "support/paths.h"
#include "support/profile_reader.h"
#include "tool_error.h"

#include <cstdio>
#include <fstream>
#include <set>

namespace vellumark::book {

namespace {

constexpr const char* ListHelp = R"(Usage: vellumark-book list BOOK

Lists the entries of the archive in BOOK as the viewer's extraction meets them,
walking the same local headers in the same order: uncompressed size,
compressed size, method and name. Entries the viewer would not write are
marked, and so are pages stored in the encrypted page format. Then it says
whether the book asks for a viewer password and which page it opens on.

The book is extracted into a private temporary folder (removed afterwards) to
check every entry; a damaged or truncated book is reported with the entry where
it breaks, and the command then fails. BOOK may be any file the viewer's
signature search finds an archive in, also a plain ZIP archive whose first
entry is a deflated file.

Options:
  -h, --help   show this help
)";

// ZIP method 0 is stored and 8 is deflated; any other value is shown as a number, such as "method
// 99".
std::string MethodName(std::uint16_t method) {
    switch (method) {
    case 0:
        return "stored";
    case 8:
        return "deflated";
    default:
        return "method " + std::to_string(method);
    }
}

// What the viewer does to an entry, when it is not simply writing its data.
std::string Remark(const archive::ArchiveEntryInfo& entry, bool encryptedPage) {
    // The checks run in this order, so an entry that was not extracted is reported as refused even
    // if it is also encrypted or uses an unknown method.
    if (!entry.extracted) {
        return "  [refused: not extracted]";
    }
    // Bit 0 of the ZIP general-purpose flags marks an encrypted entry, which the viewer writes
    // with no data.
    if (entry.flags & 0x0001) {
        return "  [encrypted ZIP entry: written empty]";
    }
    if (entry.method != 0 && entry.method != 8) {
        return "  [unknown method: written empty]";
    }
    return encryptedPage ? "  [encrypted page]" : "";
}

bool StartsWithEncryptedMarker(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // One byte more than the marker is read so the byte after it can be checked; a shorter file
    // leaves gcount smaller, and first is cut to what was read.
    std::string first(protect::EncryptedPageMarker.size() + 1, '\0');
    in.read(first.data(), static_cast<std::streamsize>(first.size()));
    first.resize(static_cast<std::size_t>(in.gcount()));
    // The marker is a whole line: it ends the file or a carriage return follows it.
    return first.rfind(protect::EncryptedPageMarker, 0) == 0 &&
           (first.size() == protect::EncryptedPageMarker.size() || first.back() == '\r');
}

// What the viewer makes of the book at start-up, found by extracting it with the viewer's code.
struct Inspection {
    archive::ExtractResult result;
    std::set<std::string> encryptedPages; // paths below the extraction folder
    bool viewerPassword = false;
    // The raw HTML.First value, index.html when absent, printed when it matches nothing.
    std::string firstValue;
    std::string firstPage; // below the extraction folder; empty when First matches nothing
    // Set when the extraction problems shown included an error, which makes RunList fail even
    // without damaged entries.
    bool errorShown = false;
};

Inspection Inspect(archive::ExtractionState state) {
    Inspection inspection;
    // The folder is removed when Inspect returns, so every path kept in the Inspection is cut to
    // the part below folder.Path().
    ScratchFolder folder;
    ConsoleMessageBox boxes(stderr);
    archive::ExtractOptions options;
    options.searchSignatureInOtherFile = true;
    options.verifyCrc = true;
    // Ctrl+C stops the copy where it is; the folder goes with the scope, then the tool ends.
    options.stopRequested = [] { return Interruption::Received() != 0; };
    inspection.result = archive::ExtractAttachedArchive(state, folder.Path(), options);
    // On interruption the partial result is returned without showing or checking anything, and the
    // caller ends the process right after.
    if (Interruption::Received() != 0) {
        return inspection;
    }
    app::ShowExtractionProblems(inspection.result.problems, boxes);
    inspection.errorShown = boxes.ErrorShown();
    for (const auto& path : state.ExtractedFileList) {
        // path.back() != '/' skips folders; these paths start with the scratch folder's path, so
        // substr(folder.Path().size()) leaves the part below it.
        if (path.back() != '/' && support::IsPageAddress(path) && StartsWithEncryptedMarker(path)) {
            inspection.encryptedPages.insert(path.substr(folder.Path().size()));
        }
    }
    // KESTRA.CFG is read from the extracted copy, so the settings are the book's own; missing keys
    // fall back to the defaults passed here.
    const support::ProfileReader config(folder.Path() + "KESTRA.CFG");
    const std::string stored = config.ReadString("Security", "Password", protect::DefaultViewerPassword());
    // A password counts as set when the stored value, unscrambled, differs from the no-password
    // value; an absent key is read as the default viewer password.
    inspection.viewerPassword = protect::UnscrambleValue(stored) != protect::NoViewerPassword;
    inspection.firstValue = config.ReadString("HTML", "First", "index.html");
    // ChooseBookPage gets the full extracted paths, and an empty currentFile means First matched
    // nothing.
    const auto choice = app::ChooseBookPage(state.ExtractedFileList, inspection.firstValue, folder.Path());
    if (!choice.currentFile.empty()) {
        inspection.firstPage = choice.currentFile.substr(folder.Path().size());
    }
    return inspection;
}

} // namespace

int RunList(const std::vector<std::string>& args) {
    const std::string command = "list";
    // The only option is help, spelled --help or -h.
    const auto parsed = ParseArguments(args, {{"help", 'h', false, false}}, command);
    if (parsed.Has("help")) {
        std::fputs(ListHelp, stdout);
        return ExitOk;
    }
    if (parsed.Positionals().size() != 1) {
        throw UsageError(parsed.Positionals().empty() ? "no BOOK given" : "only one BOOK may be given",
                         command);
    }
    const std::string& book = parsed.Positionals()[0];
    const auto state = OpenBook(book);
    const auto start = archive::LocateAttachedArchive(state, true);
    const auto entries = archive::ListAttachedArchive(state, true);
    // Before this line Ctrl+C ends the tool at once, with nothing written yet; from here the
    // signal is only recorded, so Inspect can stop and remove its folder.
    const Interruption interruption;
    const Inspection inspection = Inspect(state);
    Interruption::EndIfInterrupted();

    std::printf("Archive at byte %lld of %s\n", static_cast<long long>(start), book.c_str());
    std::printf("%12s %12s  %-10s %s\n", "Size", "Packed", "Method", "Name");
    unsigned long long size = 0;
    unsigned long long packed = 0;
    std::size_t refused = 0;
    for (const auto& entry : entries) {
        // PlanEntry maps a listed name to the path the extraction writes, the same form that
        // encryptedPages holds, so the two can be matched.
        const bool encrypted = inspection.encryptedPages.count(archive::PlanEntry(entry.name).item) != 0;
        std::printf("%12lu %12lu  %-10s %s%s\n", static_cast<unsigned long>(entry.uncompressedSize),
                    static_cast<unsigned long>(entry.compressedSize), MethodName(entry.method).c_str(),
                    entry.name.c_str(), Remark(entry, encrypted).c_str());
        size += entry.uncompressedSize;
        packed += entry.compressedSize;
        refused += entry.extracted ? 0 : 1;
    }
    // The totals row leaves the Method column empty and puts the entry count in the Name column.
    std::printf("%12llu %12llu  %-10s %zu entries", size, packed, "", entries.size());
    if (refused != 0) {
        std::printf(", %zu refused", refused);
    }
    std::printf("\n");
    std::printf("Encrypted pages: %zu\n", inspection.encryptedPages.size());
    std::printf("Viewer password: %s\n", inspection.viewerPassword ? "yes" : "no");
    if (inspection.firstPage.empty()) {
        std::printf("Opens on: no page of the book (HTML.First '%s' matches no entry)\n",
                    inspection.firstValue.c_str());
    } else {
        std::printf("Opens on: %s\n", inspection.firstPage.c_str());
    }

    const auto& result = inspection.result;
    for (const auto& name : result.damagedEntries) {
        std::fprintf(stderr, "vellumark-book list: damaged entry: %s\n", name.c_str());
    }
    for (const auto& name : result.unwrittenEntries) {
        std::fprintf(stderr, "vellumark-book list: cannot extract entry %s\n", name.c_str());
    }
    if (!result.endProblem.empty()) {
        std::fprintf(stderr, "vellumark-book list: %s: %s\n", book.c_str(), result.endProblem.c_str());
    }
    // The command fails on any damaged or unwritten entry, an end problem, or an error shown
    // during extraction, even though the whole listing was printed.
    const bool failed = !result.damagedEntries.empty() || !result.unwrittenEntries.empty() ||
                        !result.endProblem.empty() || inspection.errorShown;
    return failed ? ExitFailure : ExitOk;
}

} // namespace vellumark::book
