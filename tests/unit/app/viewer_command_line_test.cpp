/*
 * Tests ReadViewerCommandLine, which uses the program path and the arguments to decide whether the
 * viewer shows a book, prints usage or prints its version, and builds the text to print. Only the
 * first argument is compared, and only an exact --help, -h or --version counts. When built with
 * VELLUMARK_VIEWER_EXE, the real program is also run with DISPLAY empty.
 */
#include "app/viewer_command_line.h"

#include "support/version.h"
#include "test_support/process_runner.h"

#include <gtest/gtest.h>

namespace vellumark::app {
namespace {

using Action = ViewerCommandLine::Action;

TEST(ViewerCommandLine, OnlyAFirstArgumentThatIsExactlyAnOptionCounts) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
    } cases[] = {
        {{}, Action::ShowBook},
        {{"page.htm"}, Action::ShowBook},
        {{"--help"}, Action::PrintUsage},
        {{"-h"}, Action::PrintUsage},
        {{"--version"}, Action::PrintVersion},
        {{"--help", "page.htm"}, Action::PrintUsage},
        {{"page.htm", "--help"}, Action::ShowBook},
        {{"./--help"}, Action::ShowBook},
        {{"--HELP"}, Action::ShowBook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const auto command = ReadViewerCommandLine("/opt/books/atlas", c.arguments);
        EXPECT_EQ(command.action, c.action);
        // Text is present exactly for the two printing actions, and showing a book carries none.
        EXPECT_EQ(command.text.empty(), c.action == Action::ShowBook);
    }
}

TEST(ViewerCommandLine, UsageNamesTheProgramAsStartedAndTheVersionComesFromTheBuild) {
    const auto usage = ReadViewerCommandLine("/opt/books/atlas", {"--help"});
    // The usage names the last part of the program path, so "/opt/books/atlas" appears as "atlas".
    EXPECT_TRUE(usage.text.starts_with("Usage: atlas [BOOK] [FILE]\n")) << usage.text;
    EXPECT_TRUE(usage.text.ends_with("\n"));
    // With an empty program path the usage falls back to "vellumark"; its first 22 characters are
    // compared.
    EXPECT_EQ(ReadViewerCommandLine("", {"-h"}).text.substr(0, 22), "Usage: vellumark [BOOK");
    EXPECT_EQ(ReadViewerCommandLine("atlas", {"--version"}).text,
              std::string("Vellumark ") + VELLUMARK_VERSION + "\n");
    EXPECT_STRNE(ViewerVersion(), "");
}

#ifdef VELLUMARK_VIEWER_EXE
// The built viewer answers before it needs a display, a book or a running viewer to hand over to.
TEST(ViewerCommandLine, TheViewerPrintsAndEndsWithoutAWindow) {
    // DISPLAY is set empty, so the run passes only if the program prints and exits with 0 without
    // opening a window.
    const auto help = testing::RunProcess({VELLUMARK_VIEWER_EXE, "--help"}, "", "", {"DISPLAY="});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: vellumark [BOOK] [FILE]"), std::string::npos) << help.out;
    const auto version = testing::RunProcess({VELLUMARK_VIEWER_EXE, "--version"}, "", "", {"DISPLAY="});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("Vellumark ") + VELLUMARK_VERSION + "\n");
}
#endif

} // namespace
} // namespace vellumark::app
