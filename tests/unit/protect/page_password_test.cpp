/*
 * Tests the page password check: a masked question, an offer to save, a store on disk that keeps
 * only a hash, and the store's file and folder permissions. PagePasswordChecker is driven through
 * the fake input and message boxes. Their queued answers feed the dialogs in order, and their
 * shown lists record what was displayed. Each test counts those dialogs to tell a remembered page
 * from one that was asked for. Each test also reads the store file back itself to check what it
 * holds.
 */
#include "protect/page_password.h"

#include "fakes/fake_input_box.h"
#include "fakes/fake_message_box.h"
#include "support/files.h"
#include "support/ini_text.h"
#include "support/io_error.h"
#include "test_support/planted.h"
#include "test_support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace vellumark::protect {
namespace {

using testing::FakeInputBox;
using testing::FakeMessageBox;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using ui::MessageAnswer;

// Each test gets a fresh temporary home and fresh fakes, and the checker is pointed at a store
// path whose folder is not yet created.
class ProtectPagePasswordTest : public ::testing::Test {
protected:
    // Reads the PW value of a page's section straight from the store, bypassing the checker; a
    // missing section or key yields the empty default.
    std::string RememberedHash(const std::string& pageName) {
        support::IniText ini;
        ini.OpenIniText(storePath);
        auto value = ini.ReadIniValue(pageName, "PW", "");
        ini.CloseIniText();
        return value;
    }

    TempDir home;
    // The store's folder does not exist yet: the first saved password makes it.
    std::string storeFolder = home / "config/vellumark";
    // Members initialise in declaration order, so storePath must follow storeFolder, and the
    // checker must come after storePath and both fakes it is built from.
    std::string storePath = PagePasswordStorePath(storeFolder);
    FakeMessageBox boxes;
    FakeInputBox inputs;
    PagePasswordChecker checker{boxes, inputs, storePath};
};

// The input box comes first and the save question second; the saved store must hold a hash that
// verifies, not the password text.
TEST_F(ProtectPagePasswordTest, AsksMaskedAndSavesOnYesAsHashOnly) {
    inputs.answers = {std::string("Open Sesame")};
    boxes.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(checker.CheckPagePassword("Open Sesame", "chapter1"));

    ASSERT_EQ(inputs.shown.size(), 1u);
    EXPECT_EQ(inputs.shown[0].caption, "Password for this page");
    EXPECT_EQ(inputs.shown[0].prompt, "Password");
    EXPECT_EQ(inputs.shown[0].initialText, "");
    EXPECT_TRUE(inputs.shown[0].masked);
    EXPECT_EQ(inputs.shown[0].maxLength, 255u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Do you want to save this password to disk");
    EXPECT_EQ(boxes.shown[0].buttons, ui::MessageButtons::YesNo);

    const std::string stored = ReadFile(storePath);
    EXPECT_EQ(stored.find("Open Sesame"), std::string::npos);
    // rfind with position 0 is a prefix test: the file must open with a blank CRLF line, then the
    // section header, then a PW value in the "$argon2id$" format.
    EXPECT_EQ(stored.rfind("\r\n[chapter1]\r\nPW=$argon2id$", 0), 0u) << stored;
    EXPECT_TRUE(VerifyPagePassword(RememberedHash("chapter1"), "Open Sesame"));

    struct stat info {};
    ASSERT_EQ(::stat(storePath.c_str(), &info), 0);
    // The store file is readable by its owner only, and the folder the checker created is private
    // too.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(storeFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Remembered: no question the next time, for any page of the same name.
    EXPECT_TRUE(checker.CheckPagePassword("Open Sesame", "CHAPTER1"));
    // Unchanged counts show that neither dialog appeared, although the page name differed in case.
    EXPECT_EQ(inputs.shown.size(), 1u);
    EXPECT_EQ(boxes.shown.size(), 1u);
    // A different password under the same name is asked for again.
    EXPECT_FALSE(checker.CheckPagePassword("other", "chapter1"));
    // The count rising to 2 shows the question was asked again despite the remembered entry.
    EXPECT_EQ(inputs.shown.size(), 2u);
}

TEST_F(ProtectPagePasswordTest, NotSavedOnNo) {
    // Two answers each are queued because a No keeps nothing, so the second check asks again.
    inputs.answers = {std::string("pw"), std::string("pw")};
    boxes.answers = {MessageAnswer::No, MessageAnswer::No};
    EXPECT_TRUE(checker.CheckPagePassword("pw", "Nopage"));
    // Declining saves nothing, so the store file is never created.
    EXPECT_FALSE(support::FileExists(storePath));
    EXPECT_TRUE(checker.CheckPagePassword("pw", "Nopage"));
    EXPECT_EQ(inputs.shown.size(), 2u);
}

// Each case feeds one answer, or a cancel as nullopt, against a page password and states whether
// the page opens.
TEST_F(ProtectPagePasswordTest, WrongOrCancelledAnswersRefuseWithoutAnyBox) {
    struct {
        const char* name;
        std::string pagePassword;
        std::optional<std::string> answer;
        bool accepted;
    } cases[] = {
        {"wrong", "secret", std::string("Secret"), false},
        {"trailing space counts", "secret", std::string("secret "), false},
        {"cancelled", "secret", std::nullopt, false},
        {"cancel opens an empty password", "", std::nullopt, true},
        {"empty answer opens an empty password", "", std::string(""), true},
        // A page written on Windows: "caf\xE9" is "café" in its code page; the reader types UTF-8.
        {"a code-page password opens to the same text typed", "caf\xE9", std::string("caf\xC3\xA9"), true},
        {"a code-page password opens to its own bytes", "caf\xE9", std::string("caf\xE9"), true},
        {"a code-page password still wants the same letter", "caf\xE9", std::string("caf\xC3\xA8"), false},
        {"a UTF-8 password is never read as the code page", "caf\xC3\xA9", std::string("caf\xC3\x83\xC2\xA9"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the message boxes are cleared, because the assertion below counts save questions
        // per case.
        boxes.shown.clear();
        inputs.answers = {c.answer};
        boxes.answers = {MessageAnswer::No};
        EXPECT_EQ(checker.CheckPagePassword(c.pagePassword, "p"), c.accepted);
        // The save question follows only an accepted answer; a refusal shows no box at all.
        EXPECT_EQ(boxes.shown.size(), c.accepted ? 1u : 0u);
    }
    // Every accepted case answered No, so no store file came into being.
    EXPECT_FALSE(support::FileExists(storePath));
}

// Without a remembered entry the page is always asked for: a password of eight asterisks must
// not open by default.
TEST_F(ProtectPagePasswordTest, NoEntryMeansAQuestionWhateverThePassword) {
    // The Yes on the first page creates a real store, so the second page is looked up in an
    // existing file that has no entry for it.
    inputs.answers = {std::string("x"), std::string("********")};
    boxes.answers = {MessageAnswer::Yes, MessageAnswer::No};
    EXPECT_TRUE(checker.CheckPagePassword("x", "other"));
    ASSERT_TRUE(support::FileExists(storePath));
    EXPECT_TRUE(checker.CheckPagePassword("********", "stars"));
    EXPECT_EQ(inputs.shown.size(), 2u);
}

TEST_F(ProtectPagePasswordTest, PlainOrDamagedEntriesNeverMatch) {
    ASSERT_EQ(::mkdir((home / "config").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(storeFolder.c_str(), 0700), 0);
    // Entry "a" holds plain text and entry "b" a truncated hash; neither may count as remembered.
    WriteFile(storePath, "[a]\r\nPW=plain\r\n[b]\r\nPW=$argon2id$v=19$broken\r\n");
    ::chmod(storePath.c_str(), 0644);
    inputs.answers = {std::string("plain"), std::string("x")};
    boxes.answers = {MessageAnswer::No, MessageAnswer::Yes};
    // Asked even though the stored text equals the password, so plain entries are never compared
    // as text.
    EXPECT_TRUE(checker.CheckPagePassword("plain", "a"));
    EXPECT_TRUE(checker.CheckPagePassword("x", "b"));
    EXPECT_EQ(inputs.shown.size(), 2u);
    // The damaged entry is replaced by a good hash, and the store tightened to the owner.
    EXPECT_TRUE(VerifyPagePassword(RememberedHash("b"), "x"));
    struct stat info {};
    ASSERT_EQ(::stat(storePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A store path taken by something other than a file must not stop a correct answer from opening
// the page.
TEST_F(ProtectPagePasswordTest, AStoreThatCannotBeUsedNeverKeepsAPageShut) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        // A FIFO counts as no store and is replaced by one; a folder cannot be replaced.
        bool saved;
    };
    const std::vector<Case> cases{
        {"a folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, false},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, true},
    };
    ASSERT_EQ(::mkdir((home / "config").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(storeFolder.c_str(), 0700), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left at the path, whether a folder or a FIFO.
        std::filesystem::remove_all(storePath);
        c.make(storePath);
        boxes.shown.clear();
        inputs.answers = {std::string("pw")};
        boxes.answers = {MessageAnswer::Yes};
        EXPECT_TRUE(checker.CheckPagePassword("pw", "p"));
        if (c.saved) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_TRUE(VerifyPagePassword(RememberedHash("p"), "pw"));
            continue;
        }
        // The reader asked for it to be saved, so is told it was not, and why.
        ASSERT_EQ(boxes.shown.size(), 2u);
        // The notice must start with PasswordNotSavedText and a CRLF, and must name the store path
        // somewhere after it.
        EXPECT_EQ(boxes.shown[1].text.rfind(std::string(PasswordNotSavedText) + "\r\n", 0), 0u);
        EXPECT_NE(boxes.shown[1].text.find(storePath), std::string::npos) << boxes.shown[1].text;
        // Answered No, nothing is said.
        inputs.answers = {std::string("pw")};
        boxes.answers = {MessageAnswer::No};
        EXPECT_TRUE(checker.CheckPagePassword("pw", "p"));
        // Three boxes are the two from the Yes round plus this round's save question, with no
        // failure notice after it.
        EXPECT_EQ(boxes.shown.size(), 3u);
    }
}

// The store path is a link to a readable file elsewhere; the checker must swap the link for its
// own file and leave the target alone.
TEST_F(ProtectPagePasswordTest, AStoreThatIsALinkIsReplacedByAPrivateFileNotWrittenThrough) {
    ASSERT_EQ(::mkdir((home / "config").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(storeFolder.c_str(), 0700), 0);
    const std::string target = home / "shared.pwf";
    WriteFile(target, "[other]\r\nPW=x\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(target.c_str(), storePath.c_str()), 0);

    // A look-up alone already writes the store back.
    inputs.answers = {std::string("pw")};
    boxes.answers = {MessageAnswer::No};
    EXPECT_TRUE(checker.CheckPagePassword("pw", "p"));
    struct stat info {};
    // lstat inspects the path itself rather than the link target, so a regular file here means the
    // link was replaced.
    ASSERT_EQ(::lstat(storePath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The target keeps its mode and contents, so nothing was written or chmodded through the link.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadFile(target), "[other]\r\nPW=x\r\n");

    inputs.answers = {std::string("pw")};
    boxes.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(checker.CheckPagePassword("pw", "p"));
    ASSERT_EQ(::lstat(storePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A real save also lands in the private file, and the target still holds its original text.
    EXPECT_EQ(ReadFile(target), "[other]\r\nPW=x\r\n");
}

// The folder follows XDG_CONFIG_HOME only when it is absolute, and otherwise falls back to
// HOME/.config.
TEST(ProtectPagePasswordFolderTest, FollowsXdgConfigHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copies are kept because the strings getenv returned may be overwritten by the setenv calls
    // below.
    const std::string keepConfig = savedConfig ? savedConfig : "";
    const std::string keepHome = savedHome ? savedHome : "";

    ::setenv("HOME", "/home/reader", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(DefaultPagePasswordFolder(), "/cfg/vellumark");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    // A relative XDG_CONFIG_HOME is ignored, as though it were unset.
    EXPECT_EQ(DefaultPagePasswordFolder(), "/home/reader/.config/vellumark");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultPagePasswordFolder(), "/home/reader/.config/vellumark");
    EXPECT_EQ(PagePasswordStorePath("/cfg/vellumark"), "/cfg/vellumark/zorvatel.pwf");
    // A trailing slash on the folder does not produce a doubled separator.
    EXPECT_EQ(PagePasswordStorePath("/cfg/vellumark/"), "/cfg/vellumark/zorvatel.pwf");

    // Restores each variable, or removes it if it was unset, so later tests see the original
    // environment.
    savedConfig ? ::setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    savedHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

// A store that is no file of the reader's own counts as none: the page is asked for, nothing
// waits on a FIFO, and no password is taken from another user's file or from wherever a link
// leads (both planted here holding the right password's hash).
TEST_F(ProtectPagePasswordTest, APlantedStoreCountsAsNone) {
    // This store text holds the real hash for "Open Sesame", so a match taken from a planted file
    // would skip the question.
    const std::string knownStore = "[chapter1]\r\nPW=" + HashPagePassword("Open Sesame") + "\r\n";
    for (const auto kind : testing::EveryPlantedKind()) {
        SCOPED_TRACE(testing::PlantedName(kind));
        const TempDir root;
        const std::string folder = root / "vellumark";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string victim = root.Write("elsewhere.pwf", knownStore);
        const std::string planted = PagePasswordStorePath(folder);
        // Plant reports false when this kind cannot be made here, such as handing a file to
        // another user without root.
        if (!testing::Plant(planted, kind, victim, knownStore)) {
            GTEST_SKIP() << "giving a file to another user takes root";
        }
        FakeMessageBox plantedBoxes;
        FakeInputBox plantedInputs;
        plantedInputs.answers = {std::string("Open Sesame")};
        plantedBoxes.answers = {MessageAnswer::No};
        PagePasswordChecker plantedChecker{plantedBoxes, plantedInputs, planted};
        {
            // The guard is scoped to the check alone, which is where a FIFO at the store path
            // would block.
            const testing::HangGuard guard;
            EXPECT_TRUE(plantedChecker.CheckPagePassword("Open Sesame", "chapter1"));
        }
        EXPECT_EQ(plantedInputs.shown.size(), 1u); // asked: nothing was remembered
        // The file reached through the planted path must be left byte for byte as it was.
        EXPECT_EQ(ReadFile(victim), knownStore);
    }
}

} // namespace
} // namespace vellumark::protect
