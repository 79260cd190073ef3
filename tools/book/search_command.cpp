#include "app/extraction_report.h"
#include "book_file.h"
#include "command_line.h"
#include "commands.h"
#include "console_message_box.h"
#include "scratch_folder.h"
#include "search/phrase_list.h"
#include "tool_error.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace vellumark::book {

namespace {

constexpr const char* SearchHelp = R"(Usage: vellumark-book search BOOK PHRASE

Lists every page of BOOK that holds PHRASE, one line per page: its path in the
book, a tab, and its title (the page's <title>, else its file name). The rules
are those of the viewer's search: the pages are the files with ".htm" or ".txt"
anywhere in their path, each is searched as stored, and ASCII letters match in
either case. HTML pages come first, then the other pages, each in the order of
the archive. Encrypted pages are searched as stored, so their text is never
found.

The book is extracted with the viewer's own code into a private temporary
folder, removed afterwards. A PHRASE that begins with '-' follows '--'.

Exit status: 0 when some page holds PHRASE, 1 when none does, 2 on a usage
mistake or when BOOK cannot be read or extracted whole.

Options:
  -h, --help   show this help
)";

// Prints each row as it is found: path below the extraction folder, a tab, the title.
class LinePrinter : public search::PhraseListSink {
public:
    explicit LinePrinter(std::size_t rootLength) : rootLength_(rootLength) {}
    void RowFound(const search::PhraseListRow& row) override {
        std::printf("%s\t%s\n", row.path.substr(rootLength_).c_str(), row.title.c_str());
    }

private:
    std::size_t rootLength_;
};

// The files the extraction has finished, handed from the extracting thread to the searching one.
class WrittenFiles {
public:
    void Put(const std::string& path) {
        {
            const std::lock_guard lock(mutex_);
            paths_.push_back(path);
        }
        ready_.notify_one();
    }
    void Close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_one();
    }
    // The next finished file, or nothing once the extraction is over and every file was taken.
    std::optional<std::string> Take() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !paths_.empty() || closed_; });
        if (paths_.empty()) {
            return std::nullopt;
        }
        std::string path = std::move(paths_.front());
        paths_.pop_front();
        return path;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> paths_;
    bool closed_ = false;
};

} // namespace

int RunSearch(const std::vector<std::string>& args) {
    const std::string command = "search";
    const auto parsed = ParseArguments(args, {{"help", 'h', false, false}}, command);
    if (parsed.Has("help")) {
        std::fputs(SearchHelp, stdout);
        return ExitOk;
    }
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
        ScratchFolder folder;
        ConsoleMessageBox boxes(stderr);
        archive::ExtractOptions options;
        options.searchSignatureInOtherFile = true;
        // Each file is searched while the next ones are extracted, in the order they are written.
        WrittenFiles written;
        options.fileWritten = [&written](const std::string& path) { written.Put(path); };
        LinePrinter printer(folder.Path().size());
        search::PhraseLister lister(phrase, printer);
        std::thread searcher([&written, &lister] {
            while (const auto path = written.Take()) {
                lister.Add(*path);
            }
        });
        archive::ExtractResult result;
        try {
            result = archive::ExtractAttachedArchive(state, folder.Path(), options);
        } catch (...) {
            written.Close();
            searcher.join();
            throw;
        }
        written.Close();
        searcher.join();
        app::ShowExtractionProblems(result.problems, boxes);
        const auto found = lister.Finish();
        for (const auto& name : result.unwrittenEntries) {
            std::fprintf(stderr, "vellumark-book search: cannot extract entry %s\n", name.c_str());
        }
        for (const auto& name : result.damagedEntries) {
            std::fprintf(stderr, "vellumark-book search: damaged entry: %s\n", name.c_str());
        }
        if (!result.endProblem.empty()) {
            std::fprintf(stderr, "vellumark-book search: %s: %s\n", book.c_str(), result.endProblem.c_str());
        }
        std::fflush(stdout);
        const bool failed = !result.damagedEntries.empty() || !result.unwrittenEntries.empty() ||
                            !result.endProblem.empty() || boxes.ErrorShown();
        if (failed) {
            return ExitUsage;
        }
        return found.pages != 0 ? ExitOk : ExitFailure;
    } catch (const ToolError& error) {
        std::fprintf(stderr, "vellumark-book search: %s\n", error.what());
        return ExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellumark-book search: %s\n", error.what());
        return ExitUsage;
    }
}

} // namespace vellumark::book
