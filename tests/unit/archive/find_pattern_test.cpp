/*
 * Checks the case-folding pattern searches over files. FindPatternInFile is compared with a
 * reference implementation on fixed cases, on random files and on occurrences near 1 MiB
 * read-block boundaries, including which window's occurrence counts when the n-th one is asked
 * for. FindFirstPatternInFile is checked for stopping through a stop token. FoldedPatternScanner,
 * fed a file's bytes in arbitrary pieces, must agree with FindFirstPatternInFile on whether a
 * pattern occurs. Patterns of 1 to 254 bytes are found, while an empty pattern or one of 255 bytes
 * never is.
 */
#include "archive/extract.h"
#include "archive/find_pattern.h"
#include "support/text_helpers.h"
#include "test_support/reference_find_pattern.h"
#include "test_support/temp_dir.h"
#include "test_support/zip_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

namespace vellumark::archive {
namespace {

using testing::ReferenceFindPattern;
using testing::TempDir;
using testing::WriteFile;

// Builds a string of size filler bytes with what written over it at offset. Callers keep offset +
// what.size() within size, so the length stays size.
std::string At(std::size_t offset, std::string_view what, std::size_t size, char filler = 'x') {
    std::string out(size, filler);
    out.replace(offset, what.size(), what);
    return out;
}

// Each row is checked against both the implementation and the reference, so the table also pins
// down the reference's behaviour.
TEST(FindPatternInFile, KnownCases) {
    TempDir dir;
    const std::string sig = testing::SignatureBytes();
    std::string lowerSig = sig;
    // The first two bytes are changed to lower-case letters, or just the second in mixedSig, to
    // show that the search folds case.
    lowerSig[0] = 'p';
    lowerSig[1] = 'k';
    std::string mixedSig = sig;
    mixedSig[1] = 'k';
    struct Case {
        const char* what;
        std::string content;
        std::string pattern;
        std::int64_t expected;
    } cases[] = {
        {"file begins with the pattern", sig + std::string(100, 'z'), sig, 0},
        {"no occurrence", std::string(1000, 'P'), sig, -1},
        {"at 250 of 600: found in the second window", At(250, sig, 600), sig, 250},
        {"lower-case letters match the signature", At(700, lowerSig, 2000), sig, 700},
        {"mixed case matches too", At(300, mixedSig, 2000), sig, 300},
        {"empty pattern", "abc", "", -1},
        {"pattern of 255 bytes", std::string(600, 'a'), std::string(255, 'a'), -1},
        {"pattern of 254 bytes", std::string(600, 'a'), std::string(254, 'a'), 0},
        {"empty file", "", "a", -1},
        {"pattern holding zero bytes", At(10, std::string("a\0b", 3), 40), std::string("a\0b", 3), 10},
        {"only at the very end", At(990, "END", 993), "END", 990},
        // The first window prefers an exact match to an earlier one that differs in case.
        {"exact preferred in the first window", At(5, "ab", 60, 'x').replace(40, 2, "AB"), "AB", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "file";
        WriteFile(path, c.content);
        EXPECT_EQ(FindPatternInFile(path, c.pattern, 1), c.expected);
        EXPECT_EQ(ReferenceFindPattern(path, c.pattern, 1), c.expected);
    }
    // A missing file, a folder and a named pipe all give -1. A pipe with no writer would block an
    // ordinary open for reading, so returning at all shows that it is not read.
    EXPECT_EQ(FindPatternInFile(dir / "missing", sig, 1), -1);
    EXPECT_EQ(FindPatternInFile(dir.Path(), "a", 1), -1) << "a folder reads as nothing";
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(FindPatternInFile(dir / "pipe", "a", 1), -1) << "a pipe neither blocks nor is searched";
}

TEST(FindPatternInFile, LaterWindowPrefersTheLowerCaseFormWrittenExactly) {
    // Once the search has switched to lower case, each window looks for the lower-case pattern byte
    // for byte before comparing without regard to case, so a later "pk" beats an earlier "PK" in the
    // same window.
    TempDir dir;
    const std::string path = dir / "file";
    std::string content(1000, '-');
    content.replace(400, 2, "PK");
    content.replace(420, 2, "pk");
    WriteFile(path, content);
    EXPECT_EQ(ReferenceFindPattern(path, "PK", 1), 420);
    EXPECT_EQ(FindPatternInFile(path, "PK", 1), 420);
}

TEST(FindPatternInFile, CountsOneOccurrencePerWindow) {
    TempDir dir;
    const std::string path = dir / "file";
    std::string content(2000, '.');
    // Occurrences sit at 10, 20, 600 and 1500. Asking for the n-th counts at most one per window,
    // and n = 0 yields -1.
    for (std::size_t at : {10u, 20u, 600u, 1500u}) {
        content.replace(at, 3, "abc");
    }
    WriteFile(path, content);
    for (std::int32_t n : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(FindPatternInFile(path, "abc", n), ReferenceFindPattern(path, "abc", n));
    }
    EXPECT_EQ(FindPatternInFile(path, "abc", 2), 600) << "20 shares the first window with 10";
    EXPECT_EQ(FindPatternInFile(path, "abc", 0), -1);
}

TEST(FindPatternInFile, AgreesWithTheWindowWalkOnRandomFiles) {
    TempDir dir;
    // A fixed seed makes every round reproducible from the round number in a failure message.
    std::mt19937 rng(20261212);
    // Twelve bytes with an explicit length so that the embedded zero byte counts; the first six
    // are letters of both cases.
    const std::string alphabet("PKpkAa\x03\x04\x14\x00\x02\x08", 12);
    const std::string sig = testing::SignatureBytes();
    for (int round = 0; round < 4000; ++round) {
        std::string pattern;
        if (round % 3 == 0) {
            pattern = sig;
        } else {
            pattern.resize(1 + rng() % 12);
            for (char& c : pattern) {
                c = alphabet[rng() % 6]; // letters, so case matters
            }
        }
        std::string content(rng() % 3000, '\0');
        for (char& c : content) {
            c = alphabet[rng() % alphabet.size()];
        }
        // Plants up to three copies of the pattern, with each letter's case flipped one time in
        // three, at random offsets where the copy fits.
        for (unsigned planted = rng() % 4; planted > 0 && content.size() > pattern.size(); --planted) {
            std::string copy = pattern;
            for (char& c : copy) {
                if (rng() % 3 == 0) {
                    c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                                      : std::tolower(c));
                }
            }
            content.replace(rng() % (content.size() - pattern.size() + 1), copy.size(), copy);
        }
        // A new file each round: rewriting one file in place makes some file systems flush it.
        const std::string path = dir / ("file" + std::to_string(round));
        WriteFile(path, content);
        // Every fifth round asks for the second, third or fourth occurrence, and the rest ask for
        // the first.
        const std::int32_t n = round % 5 == 0 ? 2 + static_cast<std::int32_t>(rng() % 3) : 1;
        ASSERT_EQ(FindPatternInFile(path, pattern, n), ReferenceFindPattern(path, pattern, n))
            << "round " << round << " size " << content.size() << " n " << n;
        ::unlink(path.c_str());
    }
}

TEST(FindPatternInFile, OccurrencesAcrossTheLargeReadBlocks) {
    TempDir dir;
    const std::string path = dir / "file";
    const std::string sig = testing::SignatureBytes();
    std::string lowerSig = sig;
    lowerSig[0] = 'p';
    // Offsets near, at and across the 1 MiB boundaries of a 3 MiB file, using a partly lower-cased
    // signature, so an occurrence split between two large reads must still be found.
    const std::size_t block = std::size_t{1} << 20;
    for (std::size_t at : {block - 5, block - 1, block, 2 * block - 9, 3 * block - 10}) {
        SCOPED_TRACE(at);
        WriteFile(path, At(at, lowerSig, 3 * block, 'P'));
        EXPECT_EQ(FindPatternInFile(path, sig, 1), static_cast<std::int64_t>(at));
        EXPECT_EQ(ReferenceFindPattern(path, sig, 1), static_cast<std::int64_t>(at));
    }
}

} // namespace
} // namespace vellumark::archive

namespace vellumark::archive {
namespace {

TEST(FindFirstPatternInFile, StopsBetweenBlocksOfALargeFile) {
    TempDir dir;
    const std::string path = dir / "file";
    const std::size_t block = std::size_t{1} << 20;
    WriteFile(path, At(3 * block - 20, "Needle", 3 * block, 'x'));
    // The lower-case pattern finds "Needle" 20 bytes before the end of 3 MiB, while a token
    // already stopped makes the search return -1.
    EXPECT_EQ(FindFirstPatternInFile(path, "needle", {}), static_cast<std::int64_t>(3 * block - 20));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(FindFirstPatternInFile(path, "needle", stop.get_token()), -1);
}

} // namespace
} // namespace vellumark::archive

namespace vellumark::archive {
namespace {

// Fed the file's bytes in pieces of the given sizes (the last one repeated).
bool ScannerFinds(std::string_view pattern, std::string_view content, std::vector<std::size_t> pieces) {
    FoldedPatternScanner scanner(pattern);
    std::size_t next = 0;
    for (std::size_t at = 0; at < content.size(); ++next) {
        // Piece sizes come from the list in turn, the last one repeating, and are clipped to what
        // is left; pieces {2, 1} over 5 bytes feed 2, 1, 1 and 1.
        const std::size_t size = std::min(content.size() - at, pieces[std::min(next, pieces.size() - 1)]);
        scanner.Feed({reinterpret_cast<const std::uint8_t*>(content.data() + at), size});
        at += size;
    }
    // An occurrence split across pieces must still be reported by Found, so the scanner has to
    // carry its matching state from one Feed to the next.
    return scanner.Found();
}

// For random patterns and content, every piecing must give the same answer as
// FindFirstPatternInFile, from single bytes up to pieces larger than any content.
TEST(FoldedPatternScanner, FindsWhatTheFileSearchFindsWhateverThePieces) {
    TempDir dir;
    std::mt19937 rng(20261213);
    const std::string alphabet = "LlIiSsTt -<>";
    const std::vector<std::vector<std::size_t>> piecings = {{1}, {2, 1}, {3}, {7, 2}, {32768}, {100000}};
    for (int round = 0; round < 3000; ++round) {
        std::string pattern(1 + rng() % 10, ' ');
        for (char& c : pattern) {
            c = alphabet[rng() % alphabet.size()];
        }
        std::string content(rng() % 400, ' ');
        for (char& c : content) {
            c = alphabet[rng() % alphabet.size()];
        }
        const std::string path = dir / ("file" + std::to_string(round));
        WriteFile(path, content);
        const bool inFile = FindFirstPatternInFile(path, pattern, {}) >= 0;
        for (const auto& pieces : piecings) {
            ASSERT_EQ(ScannerFinds(pattern, content, pieces), inFile)
                << "round " << round << " pattern '" << pattern << "' first piece " << pieces[0];
        }
        ::unlink(path.c_str());
    }
}

TEST(FoldedPatternScanner, EdgeCases) {
    const std::string longPattern(255, 'a');
    struct Case {
        const char* what;
        std::string pattern;
        std::string content;
        bool found;
    };
    // Only ASCII letters fold, so the two-byte forms of é and É differ. With five-byte pieces, the
    // ten-letter occurrence at offset 4 spans pieces 0-5, 5-10 and 10-15.
    const std::vector<Case> cases = {
        {"an empty pattern is never found", "", "anything", false},
        {"a pattern of 255 bytes is never found", longPattern, longPattern + longPattern, false},
        {"254 bytes still are", longPattern.substr(1), longPattern, true},
        {"letters of either case", "List Comprehension", "a LIST comprehension here", true},
        {"other bytes as they are", "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", false},
        {"an occurrence across three pieces", "abcdefghij", "xxxxABCDEFGHIJxxxx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is fed in five-byte pieces and then in one piece.
        EXPECT_EQ(ScannerFinds(c.pattern, c.content, {5}), c.found);
        EXPECT_EQ(ScannerFinds(c.pattern, c.content, {1000}), c.found);
    }
}

} // namespace
} // namespace vellumark::archive
