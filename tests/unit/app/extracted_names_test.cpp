/*
 * Checks FindExtractedFile against a list of extracted paths: some are written to a temporary
 * folder, some are only listed, and one is a folder.
 */
#include "app/extracted_names.h"

#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellumark::app {
namespace {

using testing::TempFolder;

TEST(FindExtractedFile, MatchesTheLastExtractedFileOfTheNameInAnyLetterCase) {
    TempFolder root;
    root.Write("KESTRA.CFG", "first");
    root.Write("kestra.cfg", "second");
    root.Write("Back.BMP", "BM");
    root.Write("docs/LOGO.gif", "GIF");
    root.Write("docs/page.htm", "p");
    std::filesystem::create_directory(root / "Pics.BMP");
    // Gone.bmp is listed but never written, and Pics.BMP names the folder made above, so neither
    // is a file to match.
    const std::vector<std::string> extracted = {
        root / "KESTRA.CFG",    root / "kestra.cfg", root / "Back.BMP", root / "docs/LOGO.gif",
        root / "docs/page.htm", root / "Pics.BMP/",  root / "Gone.bmp", root / "pics.bmp"};

    struct Case {
        std::string asked;
        std::string expected;
    } cases[] = {
        {root / "KESTRA.CFG", root / "kestra.cfg"}, // the later entry is the file on a case-blind system
        {root / "Kestra.Cfg", root / "kestra.cfg"},
        {root / "back.bmp", root / "Back.BMP"},
        {root / "docs/logo.GIF", root / "docs/LOGO.gif"},
        {root / "logo.gif", root / "logo.gif"}, // only in its own folder
        {root / "docs/KESTRA.CFG", root / "docs/KESTRA.CFG"},
        {root / "gone.bmp", root / "gone.bmp"},   // listed but never written
        {root / "PICS.BMP", root / "PICS.BMP"},   // a folder entry is no file
        {root / "kestra.cf", root / "kestra.cf"}, // whole names only
        {root.path(), root.path()},
    };
    // Each expected path is either a listed entry that exists as a file in the same folder under
    // another letter case, or the asked path unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(FindExtractedFile(extracted, c.asked), c.expected);
    }
    // With no list at all, the asked path comes back unchanged.
    EXPECT_EQ(FindExtractedFile({}, root / "KESTRA.CFG"), root / "KESTRA.CFG");
}

} // namespace
} // namespace vellumark::app
