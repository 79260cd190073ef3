/*
 * Tests the viewer password gate and the about text. Each gate case scrambles a plain password as
 * a configuration would store it, queues one answer on a fake input box, and checks three things:
 * whether the gate passed, whether exactly one masked prompt appeared, and, on refusal only, a
 * single error box. The about-text tests check its first line, its characters and its version
 * line. They also check that no long line of it appears as plain bytes in the running program's
 * own file.
 */
#include "app/about_text.h"
#include "app/password_gate.h"

#include "fakes/fake_input_box.h"
#include "fakes/fake_message_box.h"
#include "protect/scrambler.h"
#include "support/version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace vellumark::app {
namespace {

using testing::FakeInputBox;
using testing::FakeMessageBox;

TEST(ViewerPasswordGate, AnswersAreTrimmedThenComparedExactly) {
    struct Case {
        const char* name;
        std::string plainPassword;
        // A nullopt answer stands for Cancel; the table shows the gate treats it like an empty
        // answer.
        std::optional<std::string> answer; // nullopt: Cancel
        bool asked;
        bool passed;
    } cases[] = {
        {"no-password value", "Brinola", "", false, true},
        {"right answer", "Open sesame", "Open sesame", true, true},
        {"blanks and tabs around the answer", "Open sesame", " \t Open sesame\r\n", true, true},
        {"letter case counts", "Open sesame", "open sesame", true, false},
        {"wrong answer", "Open sesame", "guess", true, false},
        {"cancel is an empty answer", "Open sesame", std::nullopt, true, false},
        {"blank password accepts cancel", "  ", std::nullopt, true, true},
        {"empty password accepts empty", "", "", true, true},
        {"padded Brinola is a real password", " Brinola ", "Brinola", true, true},
        {"padded Brinola refuses others", "Brinola ", "x", true, false},
        {"password padded in store", "\x01pw\x1f", "pw", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInputBox inputs;
        FakeMessageBox boxes;
        inputs.answers.push_back(c.answer);
        // The gate gets the scrambled form, never the plain password.
        const bool passed = PassViewerPasswordGate(protect::ScrambleValue(c.plainPassword), inputs, boxes);
        EXPECT_EQ(passed, c.passed);
        // ASSERT rather than EXPECT, so shown[0] below is never read when nothing was asked.
        ASSERT_EQ(inputs.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(inputs.shown[0].caption, "This Viewer requires a password.");
            EXPECT_EQ(inputs.shown[0].prompt, "Password");
            EXPECT_EQ(inputs.shown[0].initialText, "");
            EXPECT_TRUE(inputs.shown[0].masked);
            EXPECT_EQ(inputs.shown[0].maxLength, 255u);
        }
        if (c.passed) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "Invalid Password.\r");
            EXPECT_EQ(boxes.shown[0].title, "Error");
            EXPECT_EQ(boxes.shown[0].kind, ui::MessageKind::Error);
            EXPECT_EQ(boxes.shown[0].buttons, ui::MessageButtons::Ok);
        }
    }
}

// A stored default password lets the reader in without any prompt.
TEST(ViewerPasswordGate, TheDefaultPasswordMeansNoPassword) {
    FakeInputBox inputs;
    FakeMessageBox boxes;
    EXPECT_TRUE(PassViewerPasswordGate(protect::DefaultViewerPassword(), inputs, boxes));
    EXPECT_TRUE(inputs.shown.empty());
}

TEST(AboutText, IsStoredScrambledAndReadsAsPlainLines) {
    const std::string text = AboutText();
    // rfind starting at position 0 only tests whether the text begins with the name line.
    EXPECT_EQ(text.rfind("Vellumark\r", 0), 0u);
    // The streamed value names the failing byte; the unsigned cast prints bytes above 127 as 128
    // to 255, not as negatives.
    for (char c : text) {
        EXPECT_TRUE(c == '\r' || (c >= 32 && c < 127)) << int(static_cast<unsigned char>(c));
    }
}

TEST(AboutText, NamesTheProjectsVersion) {
    // The added '\r' lets the version line match even when it is the last line, since the search
    // needs a '\r' on both sides.
    const std::string text = AboutText() + '\r';
    EXPECT_NE(text.find(std::string("\rVersion ") + VELLUMARK_VERSION + '\r'), std::string::npos) << text;
}

TEST(AboutText, NoLineStandsInThePlainInTheProgramFile) {
    // The test binary itself is read, through a Linux-only path.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(program.empty());
    std::size_t start = 0;
    const std::string text = AboutText();
    while (start < text.size()) {
        // On the last line find returns npos; min clamps it to the text's size, so substr takes
        // the rest and start then passes the end.
        const std::size_t end = std::min(text.find('\r', start), text.size());
        const std::string line = text.substr(start, end - start);
        // Short lines such as the program's name stand elsewhere in the program for other reasons.
        if (line.size() > 16) {
            EXPECT_EQ(program.find(line), std::string::npos) << line;
        }
        start = end + 1;
    }
}

} // namespace
} // namespace vellumark::app
