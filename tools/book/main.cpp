// vellumark-book: builds books (the viewer with a ZIP of a folder appended) and inspects them with the
// viewer's own locate-and-extract code.

#include "commands.h"
#include "support/version.h"
#include "tool_error.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Printed to stdout when help is asked for, and to stderr when no command is given.
constexpr const char* Usage = R"(Usage: vellumark-book COMMAND [OPTIONS]

Builds and inspects Vellumark books: the viewer program with a ZIP archive of a
folder of pages appended to it.

Commands:
  build SRC_DIR -o BOOK   make BOOK from the viewer and the folder SRC_DIR
  list BOOK               list the entries the viewer finds in BOOK
  extract BOOK -C DIR     extract BOOK into DIR exactly as the viewer does
  search BOOK PHRASE      list the pages of BOOK that hold PHRASE, with titles

Run 'vellumark-book COMMAND --help' for the options of a command,
'vellumark-book --version' for the version. See vellumark-book(1) and
kestra.cfg(5).
)";

// Each command receives only the words after its name; an unknown name raises a UsageError with an
// empty command, so the message is prefixed with the bare program name.
int Dispatch(const std::string& command, const std::vector<std::string>& args) {
    using namespace vellumark::book;
    if (command == "build") {
        return RunBuild(args);
    }
    if (command == "list") {
        return RunList(args);
    }
    if (command == "extract") {
        return RunExtract(args);
    }
    if (command == "search") {
        return RunSearch(args);
    }
    throw UsageError("unknown command '" + command + "'", "");
}

} // namespace

int main(int argc, char** argv) {
    using namespace vellumark::book;
    // argv[0] is skipped, so words holds only the user's arguments.
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        std::fputs(Usage, stderr);
        return ExitUsage;
    }
    // These words are tested only in first position, so "vellumark-book build --help" reaches the
    // build command's own help instead.
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        std::fputs(Usage, stdout);
        return ExitOk;
    }
    if (words[0] == "--version" || words[0] == "-V") {
        std::printf("vellumark-book %s\n", VELLUMARK_VERSION);
        return ExitOk;
    }
    const std::string& command = words[0];
    try {
        return Dispatch(command, std::vector<std::string>(words.begin() + 1, words.end()));
    } catch (const UsageError& error) {
        // A usage error raised inside a command names it, giving for example "vellumark-book list:
        // no BOOK given" followed by "Try 'vellumark-book list --help'."
        const std::string prefix =
            error.Command().empty() ? "vellumark-book" : "vellumark-book " + error.Command();
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", prefix.c_str(), error.what(), prefix.c_str());
        return ExitUsage;
    } catch (const ToolError& error) {
        std::fprintf(stderr, "vellumark-book %s: %s\n", command.c_str(), error.what());
        return ExitFailure;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellumark-book %s: %s\n", command.c_str(), error.what());
        return ExitFailure;
    }
}
