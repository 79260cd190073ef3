/*
 * Tests ShownDocuments, the record of documents the view reports in its frames. A target is a jump
 * when it has a fragment and, without it, names a recorded document. Two reports of one document
 * need two gone reports, and committing a new main document clears everything.
 */
#include "browser_control/shown_documents.h"

#include <gtest/gtest.h>

namespace vellumark::browser_control {
namespace {

TEST(ShownDocumentsTest, AFragmentOfADocumentShownInAnyFrameIsAJump) {
    ShownDocuments shown;
    shown.MainDocumentCommitted();
    shown.DocumentShown("file:///b/frames.htm");
    shown.DocumentShown("file:///b/left.htm");
    // A fragment in a report is ignored: "#end" still matches right.htm.
    shown.DocumentShown("file:///b/right.htm#top"); // reported after an earlier jump
    const struct {
        const char* target;
        bool jump;
    } cases[] = {
        {"file:///b/left.htm#notes", true},   {"file:///b/right.htm#end", true},
        {"file:///b/frames.htm#x", true},     {"file:///b/left.htm", false}, // no fragment: a reload
        {"file:///b/other.htm#notes", false}, {"file:///b/left.html#notes", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown.IsJumpWithinAShownDocument(c.target), c.jump) << c.target;
    }
}

TEST(ShownDocumentsTest, ADocumentGoneFromEveryFrameOrANewMainDocumentEndsIt) {
    ShownDocuments shown;
    shown.DocumentShown("file:///b/a.htm");
    shown.DocumentShown("file:///b/a.htm"); // in two frames
    shown.DocumentGone("file:///b/a.htm");
    EXPECT_TRUE(shown.IsJumpWithinAShownDocument("file:///b/a.htm#x"));
    // A gone report with a fragment removes the second copy, and the document ends.
    shown.DocumentGone("file:///b/a.htm#x");
    EXPECT_FALSE(shown.IsJumpWithinAShownDocument("file:///b/a.htm#x"));
    shown.DocumentGone("file:///b/never.htm"); // a report for nothing shown is harmless

    shown.DocumentShown("file:///b/a.htm");
    // The commit clears a.htm, which was reported just before it.
    shown.MainDocumentCommitted();
    EXPECT_FALSE(shown.IsJumpWithinAShownDocument("file:///b/a.htm#x"));
}

} // namespace
} // namespace vellumark::browser_control
