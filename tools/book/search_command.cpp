/*
 * Runs the search subcommand. It parses its two arguments, opens the book, searches its pages on a
 * bounded number of threads and prints one tab-separated line per matching page on stdout.
 * Extraction problems go through a console message box on stderr, and damaged entries and an
 * end-of-archive problem are listed there after the results. The exit status tells three cases
 * apart: a match (0), a complete read with no match (1), and any failure or partial read (2).
 */
#include "app/extraction_report.h"
#include "book_file.h"
#include "command_line.h"
#include "commands.h"
#include "console_message_box.h"
#include "search/book_search.h"
#include "search/listed_page.h"
#include "tool_error.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace vellumark::book {

namespace {

// Pages are decoded on as many threads as there are cores, up to this many.
constexpr unsigned kMostWorkers = 8;

// Printed unchanged for --help. Its exit statuses and output format must stay in step with what
// RunSearch prints and returns.
constexpr const char* SearchHelp = R"(Usage: vellumark-book search BOOK PHRASE

Lists every page of BOOK that holds PHRASE, one line per page: its path in the
book, a tab, and its title (the page's <title>, else its file name). The rules
are those of the viewer's list of pages holding a phrase: the pages are the
files with ".htm" or ".txt" anywhere in their path, and each is read as the
reader reads it: markup never splits a phrase, entities are decoded, typographic
apostrophes and quotes match plain ones, runs of white space are one space,
scripts, styles and comments do not count, and ASCII letters match in either
case. A page that is not UTF-8 is read as Windows-1252. A page whose title holds
PHRASE comes first, then the pages that hold it most often; HTML pages before
the other pages, ties in the order of the archive. A page with a password
comment is searched only in its title and the text it shows before the comment,
and is listed by its title alone, followed by a tab and "Asks for a password";
nothing of its text or its comment is printed. Encrypted pages are searched as
stored, so their text is never found.

The book is read with the viewer's own code, in memory: nothing is written. A
name stored twice is its later entry's page, listed at its first place.
A PHRASE that begins with '-' follows '--'.

Exit status: 0 when some page holds PHRASE, 1 when none does, 2 on a usage
mistake or when BOOK cannot be read whole.

Options:
  -h, --help   show this help
)";

} // namespace

int RunSearch(const std::vector<std::string>& args) {
    const std::string command = "search";
    const auto parsed = ParseArguments(args, {{"help", 'h', false, false}}, command);
    if (parsed.Has("help")) {
        std::fputs(SearchHelp, stdout);
        return ExitOk;
    }
    // The message names what is wrong: no positionals gives "no BOOK given", one gives "no PHRASE
    // given", and three or more give the last message.
    if (parsed.Positionals().size() != 2) {
        throw UsageError(parsed.Positionals().empty()       ? "no BOOK given"
                         : parsed.Positionals().size() == 1 ? "no PHRASE given"
                                                            : "only one BOOK and one PHRASE may be given",
                         command);
    }
    const std::string& book = parsed.Positionals()[0];
    const std::string& phrase = parsed.Positionals()[1];
    // A failure must not read as "no page matched" (exit 1), so it ends with the usage status, as
    // grep does.
    try {
        auto state = OpenBook(book);
        ConsoleMessageBox boxes(stderr);
        // hardware_concurrency may return 0, so the floor of 1 keeps one worker. For example, 4
        // cores give 4 workers, and 16 give 8.
        const unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), kMostWorkers));
        const auto found = search::SearchBookPages(state, phrase, true, workers);
        const auto& scan = found.scan;
        app::ShowExtractionProblems(scan.problems, boxes);
        for (const auto& page : found.pages) {
            // A password page gets the note as a third column; nothing of its text is printed.
            if (page.asksPassword) {
                std::printf("%s\t%s\t%s\n", page.item.c_str(), page.title.c_str(),
                            std::string(search::kAsksPasswordNote).c_str());
            } else {
                std::printf("%s\t%s\n", page.item.c_str(), page.title.c_str());
            }
        }
        for (const auto& name : scan.damagedEntries) {
            std::fprintf(stderr, "vellumark-book search: damaged entry: %s\n", name.c_str());
        }
        if (!scan.endProblem.empty()) {
            std::fprintf(stderr, "vellumark-book search: %s: %s\n", book.c_str(), scan.endProblem.c_str());
        }
        // Pages found are printed even when the read was incomplete; the status below still
        // reports the failure.
        std::fflush(stdout);
        // A message box that showed an error counts as a failed read too, alongside damaged
        // entries and an end problem.
        if (!scan.damagedEntries.empty() || !scan.endProblem.empty() || boxes.ErrorShown()) {
            return ExitUsage;
        }
        // ExitFailure is returned only when the whole book was read and no page matched.
        return found.pages.empty() ? ExitFailure : ExitOk;
    } catch (const ToolError& error) {
        std::fprintf(stderr, "vellumark-book search: %s\n", error.what());
        return ExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellumark-book search: %s\n", error.what());
        return ExitUsage;
    }
}

} // namespace vellumark::book
