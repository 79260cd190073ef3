/*
 * Runs the extract subcommand. It checks BOOK and -C DIR, opens the book, prepares an absolute
 * destination folder and runs the viewer's archive extraction into it. A ConsoleMessageBox
 * receives the viewer's problem messages, and a ProgressBar is made on the first progress
 * callback. The per-entry results are then reported on stderr. The exit code is failure when
 * entries are damaged or unwritten, the archive ends early, or an error box was shown.
 */
#include "app/extraction_report.h"
#include "book_file.h"
#include "command_line.h"
#include "commands.h"
#include "console_message_box.h"
#include "file_io.h"
#include "progress_bar.h"
#include "tool_error.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace vellumark::book {

namespace {

constexpr const char* ExtractHelp = R"(Usage: vellumark-book extract BOOK -C DIR [--verify]

Extracts the archive in BOOK into DIR with the viewer's own extraction code, as
the viewer does at start-up, DIR playing the part of its private extraction
folder: KESTRA.CFG lands at the root of DIR wherever the archive stored it,
and names that would leave DIR are not written. DIR is created if missing.
The viewer's message boxes are printed on stderr as "TITLE: text".

Entries whose data cannot be decoded, and an archive that breaks off before
its central directory (a truncated or damaged book), are named and make the
command fail.

Options:
  -C, --directory DIR   the folder to extract into
      --verify          check every entry against its CRC-32 as well; name each
                        damaged entry and fail when there is one
  -h, --help            show this help
)";

// The extraction folder as the viewer hands it over: absolute, existing, ending with '/'.
std::string PrepareDestination(const std::string& folder) {
    const std::string absolute = AbsolutePath(folder);
    std::error_code error;
    // The is_directory check refuses a path that exists but is not a folder, whatever
    // create_directories reported.
    std::filesystem::create_directories(absolute, error);
    if (error || !std::filesystem::is_directory(absolute)) {
        throw ToolError("cannot create folder " + folder + ": " +
                        (error ? error.message() : std::string("Not a directory")));
    }
    // Write and search permission are checked before extraction, so a folder that cannot take
    // entries fails early with the errno text.
    if (::access(absolute.c_str(), W_OK | X_OK) != 0) {
        throw ToolError("cannot write into folder " + folder + ": " + ErrnoText(errno));
    }
    // For example, "/tmp/out" becomes "/tmp/out/", and a path already ending in '/' is kept.
    return absolute.back() == '/' ? absolute : absolute + "/";
}

} // namespace

int RunExtract(const std::vector<std::string>& args) {
    const std::string command = "extract";
    // Rule fields are longName, shortName, takesValue and repeatable; '\0' means no short form.
    const auto parsed = ParseArguments(
        args, {{"directory", 'C', true, false}, {"verify", '\0', false, false}, {"help", 'h', false, false}},
        command);
    // Checked before the operand and -C checks, so --help works on its own; unknown options still
    // fail inside ParseArguments first.
    if (parsed.Has("help")) {
        std::fputs(ExtractHelp, stdout);
        return ExitOk;
    }
    if (parsed.Positionals().size() != 1) {
        throw UsageError(parsed.Positionals().empty() ? "no BOOK given" : "only one BOOK may be given",
                         command);
    }
    // Has alone would accept "--directory=" with an empty value.
    if (!parsed.Has("directory") || parsed.Value("directory").empty()) {
        throw UsageError("no destination given (-C DIR)", command);
    }
    const std::string& book = parsed.Positionals()[0];
    auto state = OpenBook(book);
    const std::string destination = PrepareDestination(parsed.Value("directory"));

    ConsoleMessageBox boxes(stderr);
    archive::ExtractOptions options;
    options.searchSignatureInOtherFile = true;
    options.verifyCrc = parsed.Has("verify");
    // The bar is made on the first callback, when total is first known; a run with no progress
    // calls prints no bar.
    bool progressChecked = false;
    std::unique_ptr<ProgressBar> bar;
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        if (!progressChecked) {
            progressChecked = true;
            bar = std::make_unique<ProgressBar>(stderr, "Extracting", total);
        }
        bar->Update(done, total);
    };
    const auto result = archive::ExtractAttachedArchive(state, destination, options);
    if (bar) {
        bar->Finish();
    }
    // Problems go through the console boxes before the missing-archive check, so they are printed
    // even when no archive is found; any error box among them marks the run failed through
    // ErrorShown.
    app::ShowExtractionProblems(result.problems, boxes);
    // A negative archiveStart means no archive was located in the book.
    if (result.archiveStart < 0) {
        throw ToolError("no book archive found in " + book);
    }

    // Unsupported entries are only warned about and do not change the exit code.
    for (const auto& name : result.unsupportedEntries) {
        std::fprintf(stderr,
                     "vellumark-book extract: warning: %s written empty (encrypted or unknown method)\n",
                     name.c_str());
    }
    for (const auto& name : result.unwrittenEntries) {
        std::fprintf(stderr, "vellumark-book extract: cannot write entry %s\n", name.c_str());
    }
    for (const auto& name : result.damagedEntries) {
        std::fprintf(stderr, "vellumark-book extract: damaged entry: %s\n", name.c_str());
    }
    // Counts state.ExtractedFileList and prints it on stdout even when the run goes on to fail.
    std::printf("%zu entries extracted into %s\n", state.ExtractedFileList.size(), destination.c_str());
    if (!result.damagedEntries.empty()) {
        std::fprintf(stderr, "vellumark-book extract: %zu damaged entries in %s\n",
                     result.damagedEntries.size(), book.c_str());
    }
    if (!result.endProblem.empty()) {
        std::fprintf(stderr, "vellumark-book extract: %s: %s\n", book.c_str(), result.endProblem.c_str());
    }
    // ErrorShown also catches failures the viewer reported only as message boxes.
    const bool failed = !result.damagedEntries.empty() || !result.unwrittenEntries.empty() ||
                        !result.endProblem.empty() || boxes.ErrorShown();
    return failed ? ExitFailure : ExitOk;
}

} // namespace vellumark::book
