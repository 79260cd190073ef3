/*
 * Tests for reading a book's configuration file into a BookConfig and for handing that config to a
 * main window. The fixture writes text as KESTRA.CFG in a temporary folder and reads it back
 * through a ProfileReader. It passes ReadBookConfig that folder as the extraction root, so every
 * picture path comes out under it. The tests check the defaults, how switches are compared, how
 * texts are cut and converted, and how sizes and names are parsed. ApplyToolbarAndMenu and
 * LoadButtonPictures are then driven against a FakeMainWindowView, which records what it was told
 * so the tests can compare it with the config.
 */
#include "app/book_config.h"

#include "fakes/fake_main_window_view.h"
#include "protect/scrambler.h"
#include "test_support/pictures.h"
#include "test_support/temp_folder.h"

#include <gtest/gtest.h>

namespace vellumark::app {
namespace {

using testing::FakeMainWindowView;
using testing::TempFolder;
using ui::MenuItem;
using ui::ToolbarButton;

// Bytes of a small bitmap that LoadButtonPictures accepts, used as the content of picture files
// written by the tests.
std::string Bitmap() {
    return testing::TestPicture("green.bmp");
}

// Each test gets a fresh TempFolder. Read overwrites KESTRA.CFG there on each call, so cases in a
// loop never see each other's text.
class BookConfigTest : public ::testing::Test {
protected:
    BookConfig Read(const std::string& cfg) {
        folder_.Write("KESTRA.CFG", cfg);
        return ReadBookConfig(support::ProfileReader(folder_ / "KESTRA.CFG"), folder_.path());
    }
    TempFolder folder_;
};

TEST_F(BookConfigTest, NoFileGivesEveryDefault) {
    // No KESTRA.CFG is written, so the reader finds no file and every field takes its default.
    const BookConfig c = ReadBookConfig(support::ProfileReader(folder_ / "KESTRA.CFG"), folder_.path());
    EXPECT_TRUE(c.printingAllowed);
    EXPECT_TRUE(c.toolbarVisible);
    const char* captions[] = {"Back", "Forward", "Open", "Home", "Search", "Exit"};
    ASSERT_EQ(c.buttons.size(), 6u);
    // The loop relies on ToolbarButton values 0 to 5 running in the same order as the captions
    // array, Back through Exit.
    for (int i = 0; i < 6; ++i) {
        const auto& button = c.buttons.at(static_cast<ToolbarButton>(i));
        EXPECT_TRUE(button.visible);
        EXPECT_EQ(button.caption, captions[i]);
        // An empty picture name joined to the root gives the root itself. The default picture path
        // is therefore a folder, which LoadButtonPictures skips because it is not a file.
        EXPECT_EQ(button.focusedPicture, folder_.path());
    }
    const char* menus[] = {"Back",       "Forward",           "Open",       "Home",  "Search", "Print",
                           "Select All", "Copy to Clipboard", "Stop Sound", "About", "Exit"};
    ASSERT_EQ(c.menuCaptions.size(), 11u);
    // MenuItem values 0 to 10 are taken to follow the order of the menus array.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(c.menuCaptions.at(static_cast<MenuItem>(i)), menus[i]);
    }
    // With no file, the stored password is a scrambled default. An empty Password= key gives ""
    // instead (see StoredPasswordIsReadAsText).
    EXPECT_EQ(protect::UnscrambleValue(c.storedPassword), "Brinola");
    EXPECT_TRUE(c.selectionAllowed);
    EXPECT_EQ(c.logoName, "rhcorner.gif");
    // 2 is also what a size falls back to when its value does not parse (see LogoAndSizeValues).
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 2);
    EXPECT_TRUE(c.sizeable);
    EXPECT_EQ(c.caption, "Folioscope");
    EXPECT_EQ(c.firstPage, "index.html");
}

// Switches are exact comparisons with "1" ("0" for Sizeable); anything else is the other state.
TEST_F(BookConfigTest, SwitchesCompareExactly) {
    // Each case reads one line and gives the expected value of all five switches. Quoted "1"
    // counts as on, so quotes are removed before the comparison. "[buttons] BACK= 1 " is also on,
    // so section and key names ignore letter case and the value is trimmed. "01" is off, so the
    // value is never parsed as a number.
    struct Case {
        const char* line;
        bool printing, toolbar, back, select, sizeable;
    } cases[] = {
        {"[Security]\nPrinting=1", true, true, true, true, true},
        {"[Security]\nPrinting=", false, true, true, true, true},
        {"[Security]\nPrinting=yes", false, true, true, true, true},
        {"[Security]\nPrinting=\"1\"", true, true, true, true, true},
        {"[Buttons]\nVisible=0", true, false, true, true, true},
        {"[Buttons]\nBack=yes", true, true, false, true, true},
        {"[Buttons]\nBack=01", true, true, false, true, true},
        {"[buttons]\nBACK= 1 ", true, true, true, true, true},
        {"[Security]\nSelect=0", true, true, true, false, true},
        {"[Security]\nSelect=true", true, true, true, false, true},
        {"[Window]\nSizeable=0", true, true, true, true, false},
        {"[Window]\nSizeable=no", true, true, true, true, true},
        {"[Window]\nSizeable=", true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const BookConfig config = Read(c.line);
        EXPECT_EQ(config.printingAllowed, c.printing);
        EXPECT_EQ(config.toolbarVisible, c.toolbar);
        EXPECT_EQ(config.buttons.at(ToolbarButton::Back).visible, c.back);
        EXPECT_EQ(config.selectionAllowed, c.select);
        EXPECT_EQ(config.sizeable, c.sizeable);
    }
}

TEST_F(BookConfigTest, CaptionsAndPicturesAreCutButWindowCaptionIsNot) {
    // 300 bytes, well past the 255-byte cap on captions.
    const std::string longText(300, 'c');
    const BookConfig c =
        Read("[Buttons]\nBackText=" + longText + "\nExitText=Leave\nHomeFocus=" + std::string(300, 'p') +
             "\n[Menu]\nStopText=" + longText + "\nCopyText=Copy\n[Window]\nCaption=" + longText +
             "\n[HTML]\nFirst=" + longText + "\n");
    // Button captions, menu captions and picture paths keep their first 255 bytes. The window
    // caption and the first page are kept whole.
    EXPECT_EQ(c.buttons.at(ToolbarButton::Back).caption, std::string(255, 'c'));
    EXPECT_EQ(c.buttons.at(ToolbarButton::Exit).caption, "Leave");
    // The cut applies to the whole path after joining it to the folder, not to the 300-byte name
    // alone.
    EXPECT_EQ(c.buttons.at(ToolbarButton::Home).focusedPicture.size(), 255u);
    EXPECT_EQ(c.menuCaptions.at(MenuItem::StopSound1), std::string(255, 'c'));
    EXPECT_EQ(c.menuCaptions.at(MenuItem::CopytoClipboard1), "Copy");
    EXPECT_EQ(c.caption, longText);
    EXPECT_EQ(c.firstPage, longText);
}

// A caption cut inside a UTF-8 character would show as garbage: the cut falls before it.
TEST_F(BookConfigTest, CaptionsAndPicturesAreCutAtACharacterBoundary) {
    // 100 euro signs of 3 bytes each make 300 bytes.
    std::string euros; // 100 three-byte characters
    for (int i = 0; i < 100; ++i) {
        euros += "\xE2\x82\xAC";
    }
    // After the one-byte "a", euro sign 85 fills bytes 254 to 256. The cut falls before it and
    // keeps 253 bytes, "a" plus 84 signs.
    const std::string caption = "a" + euros; // a character would straddle byte 255
    const BookConfig c = Read("[Buttons]\nHomeText=" + caption + "\nBackFocus=" + caption +
                              ".bmp\n[Menu]\nAboutText=" + caption + "\n");
    EXPECT_EQ(c.buttons.at(ToolbarButton::Home).caption, caption.substr(0, 253));
    EXPECT_EQ(c.menuCaptions.at(MenuItem::About1), caption.substr(0, 253));
    // The folder path's length varies, so the picture is checked by bounds and by the bytes at the
    // cut rather than by an exact size.
    const std::string picture = c.buttons.at(ToolbarButton::Back).focusedPicture;
    ASSERT_LE(picture.size(), 255u);
    EXPECT_GE(picture.size(), 253u);
    EXPECT_EQ(picture, (folder_.path() + caption).substr(0, picture.size()));
    // A lead byte has its top two bits set (11xxxxxx). Ending on one would leave half a character.
    EXPECT_NE(static_cast<unsigned char>(picture.back()) & 0xC0, 0xC0)
        << "ends with no character's lead byte";
    EXPECT_EQ((folder_.path() + caption)[picture.size()] & 0xC0, 0xC0) << "the next one starts a character";
}

// Concatenates piece the given number of times; a count of zero gives "".
std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Captions keep their first 255 bytes as stored, whole characters only: "é" is C3 A9 in UTF-8 and
// E9 in Windows-1252, where every byte is a character. The window's caption is not cut to 255, but
// loses no part of a character to the reader's 1023 bytes either.
TEST_F(BookConfigTest, CaptionsOfAccentedLettersKeepWholeCharacters) {
    // é takes two bytes in UTF-8. In the first case, 127 of them fill bytes 1 to 254, and the
    // 128th would straddle byte 255, so captions keep 127. With 600 of them (1200 bytes), the
    // reader's 1023 bytes hold 511 whole ones (1022 bytes). After "x", 127 of them end exactly at
    // byte 255. Text stored as single bytes is cut at 255 stored bytes before conversion, so 255
    // letters become 510 UTF-8 bytes.
    const std::string e = "\xC3\xA9";
    struct Case {
        const char* name;
        std::string stored;
        std::string caption;
        std::string windowCaption;
    } cases[] = {
        {"UTF-8, a character straddles byte 255", Repeated(e, 300), Repeated(e, 127), Repeated(e, 300)},
        {"UTF-8, longer than the reader's 1023 bytes", Repeated(e, 600), Repeated(e, 127), Repeated(e, 511)},
        {"UTF-8 after one ASCII letter: the cut falls between two characters", "x" + Repeated(e, 300),
         "x" + Repeated(e, 127), "x" + Repeated(e, 300)},
        {"Windows-1252: 255 bytes are 255 letters", Repeated("\xE9", 300), Repeated(e, 255),
         Repeated(e, 300)},
        {"Windows-1252 longer than the reader's 1023 bytes", Repeated("\xE9", 1100), Repeated(e, 255),
         Repeated(e, 1023)},
        {"Windows-1252 with the code page's own letters", Repeated("\x80", 256),
         Repeated("\xE2\x82\xAC", 255), Repeated("\xE2\x82\xAC", 256)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CRLF line ends, as in a file saved on Windows. The expected values show no trailing CR
        // is kept.
        const BookConfig config =
            Read("[Buttons]\r\nBackText=" + c.stored + "\r\n[Menu]\r\nAboutText=" + c.stored +
                 "\r\n[Window]\r\nCaption=" + c.stored + "\r\n");
        EXPECT_EQ(config.buttons.at(ToolbarButton::Back).caption, c.caption);
        EXPECT_EQ(config.menuCaptions.at(MenuItem::About1), c.caption);
        EXPECT_EQ(config.caption, c.windowCaption);
    }
}

// Only the file name of a picture is kept and joined to the root. Folders given with backslash or
// slash are dropped, and so is a drive prefix such as "c:".
TEST_F(BookConfigTest, PicturesAreLookedForByNameAtTheExtractionRoot) {
    const BookConfig c =
        Read("[Buttons]\nBackFocus=pics\\back.bmp\nBackNoFocus=pics/sub/back2.bmp\nOpenFocus=c:open.bmp\n");
    EXPECT_EQ(c.buttons.at(ToolbarButton::Back).focusedPicture, folder_ / "back.bmp");
    EXPECT_EQ(c.buttons.at(ToolbarButton::Back).normalPicture, folder_ / "back2.bmp");
    EXPECT_EQ(c.buttons.at(ToolbarButton::Open).focusedPicture, folder_ / "open.bmp");
}

// An empty or blank Gif keeps the default logo. Folders, including "../", are stripped from the
// name. "0x320" reads as 800 and "$258" as 600, so both hex prefixes are taken. "800px" is
// rejected as a whole and falls back to 2, as does a missing key.
TEST_F(BookConfigTest, LogoAndSizeValues) {
    struct Case {
        const char* text;
        const char* logo;
        int width, height;
    } cases[] = {
        {"[Logo]\nGif=", "rhcorner.gif", 2, 2},
        {"[Logo]\nGif=   ", "rhcorner.gif", 2, 2},
        {"[Logo]\nGif=art\\brand.gif", "brand.gif", 2, 2},
        {"[Logo]\nGif=../../etc/x.png", "x.png", 2, 2},
        {"[Window]\nWidth=0x320\nHeight=$258", "rhcorner.gif", 800, 600},
        {"[Window]\nWidth=800px\nHeight=600", "rhcorner.gif", 2, 600},
        {"[Window]\nWidth=700", "rhcorner.gif", 700, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const BookConfig config = Read(c.text);
        EXPECT_EQ(config.logoName, c.logo);
        EXPECT_EQ(config.width, c.width);
        EXPECT_EQ(config.height, c.height);
    }
}

// A configuration saved on Windows in its code page: "\xE9" is "é", "\x80" is "€".
TEST_F(BookConfigTest, NamesAndCaptionsInTheWindowsCodePageAreReadAsUtf8) {
    // The same file mixes single-byte code-page text with the scrambled password. Each text field
    // comes out in UTF-8 while the password does not.
    const std::string scrambled = protect::ScrambleValue("secret");
    const BookConfig c = Read("[Buttons]\nBackText=Caf\xE9\nBackFocus=pics\\caf\xE9.bmp\n"
                              "[Menu]\nAboutText=\x80 Caf\xE9\n"
                              "[Security]\nPassword=" +
                              scrambled +
                              "\n"
                              "[Logo]\nGif=Caf\xE9.gif\n"
                              "[Window]\nCaption=Caf\xE9\n"
                              "[HTML]\nFirst=caf\xE9.htm\n");
    EXPECT_EQ(c.buttons.at(ToolbarButton::Back).caption, "Caf\u00E9");
    EXPECT_EQ(c.buttons.at(ToolbarButton::Back).focusedPicture, folder_ / "caf\u00E9.bmp");
    EXPECT_EQ(c.menuCaptions.at(MenuItem::About1), "\u20AC Caf\u00E9");
    EXPECT_EQ(c.logoName, "Caf\u00E9.gif");
    EXPECT_EQ(c.caption, "Caf\u00E9");
    EXPECT_EQ(c.firstPage, "caf\u00E9.htm");
    // The viewer password is stored scrambled, in bytes of its own: never converted.
    EXPECT_EQ(c.storedPassword, scrambled);
    // UTF-8 stays as it is.
    EXPECT_EQ(Read("[Window]\nCaption=Caf\xC3\xA9\n").caption, "Caf\u00E9");
}

// When the key is present, its value is returned as stored. An empty value stays empty instead of
// taking the scrambled default.
TEST_F(BookConfigTest, StoredPasswordIsReadAsText) {
    const std::string scrambled = protect::ScrambleValue("secret");
    EXPECT_EQ(Read("[Security]\nPassword=" + scrambled + "\n").storedPassword, scrambled);
    EXPECT_EQ(Read("[Security]\nPassword=\n").storedPassword, "");
}

// Hiding a button disables only the menu item of the same role. Hiding the whole toolbar disables
// none. Items without a button, such as Print or About, stay enabled in every case here.
TEST(ApplyToolbarAndMenu, HiddenButtonsDisableTheirMenuItemsOnly) {
    struct Case {
        const char* name;
        BookConfig config;
        std::vector<MenuItem> disabled;
    };
    // The at() calls below need a default-constructed BookConfig to hold all six buttons.
    BookConfig backHidden;
    backHidden.buttons[ToolbarButton::Back].visible = false;
    BookConfig toolbarHidden;
    toolbarHidden.toolbarVisible = false;
    BookConfig allHidden;
    for (auto& [button, b] : allHidden.buttons) {
        b.visible = false;
    }
    const Case cases[] = {
        {"Back hidden", backHidden, {MenuItem::Back1}},
        {"toolbar hidden", toolbarHidden, {}},
        {"every button hidden",
         allHidden,
         {MenuItem::Back1, MenuItem::Forward1, MenuItem::Open1, MenuItem::Home1, MenuItem::Search1,
          MenuItem::Exit1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMainWindowView window;
        ApplyToolbarAndMenu(c.config, window);
        // Toolbar visibility is passed through, and each button's own visibility is still set from
        // its entry whether or not the toolbar shows.
        EXPECT_EQ(window.toolbarVisible, c.config.toolbarVisible);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(window.buttonVisible[static_cast<ToolbarButton>(i)],
                      c.config.buttons.at(static_cast<ToolbarButton>(i)).visible);
        }
        for (int i = 0; i < 11; ++i) {
            const auto item = static_cast<MenuItem>(i);
            const bool expectDisabled =
                std::find(c.disabled.begin(), c.disabled.end(), item) != c.disabled.end();
            // Streaming i names the menu item that failed.
            EXPECT_EQ(window.menuEnabled[item], !expectDisabled) << i;
        }
    }
}

TEST(ApplyToolbarAndMenu, CaptionsReachButtonsAndMenu) {
    TempFolder folder;
    // Defaults come from a missing file; two captions are then changed in the struct. The window
    // must show the changed ones and keep "Print" for an item left alone.
    BookConfig config = ReadBookConfig(support::ProfileReader(folder / "none.cfg"), folder.path());
    config.buttons[ToolbarButton::Search].caption = "Find";
    config.menuCaptions[MenuItem::About1] = "Colophon";
    FakeMainWindowView window;
    ApplyToolbarAndMenu(config, window);
    EXPECT_EQ(window.buttonCaption[ToolbarButton::Search], "Find");
    EXPECT_EQ(window.menuCaption[MenuItem::About1], "Colophon");
    EXPECT_EQ(window.menuCaption[MenuItem::Print1], "Print");
}

// Expected order: every focused picture in button order first (Home, then Exit), then the normal
// ones (Back). A path that is not an existing file is skipped without error, whether it is the
// folder itself, a missing file or a folder named dir.bmp.
TEST(LoadButtonPictures, FocusedLooksFirstThenNormalOnesAndOnlyExistingFiles) {
    TempFolder folder;
    BookConfig config;
    for (auto& [button, b] : config.buttons) {
        // Every path starts as the folder itself, so only the files set below can load.
        b.focusedPicture = b.normalPicture = folder.path();
    }
    config.buttons[ToolbarButton::Home].focusedPicture = folder.Write("home.bmp", Bitmap());
    config.buttons[ToolbarButton::Back].normalPicture = folder.Write("back.bmp", Bitmap());
    config.buttons[ToolbarButton::Forward].focusedPicture = folder / "missing.bmp";
    std::filesystem::create_directory(folder / "dir.bmp");
    config.buttons[ToolbarButton::Open].normalPicture = folder / "dir.bmp";
    config.buttons[ToolbarButton::Exit].focusedPicture = folder.Write("exit.bmp", Bitmap());

    FakeMainWindowView window;
    LoadButtonPictures(config, {}, window);
    ASSERT_EQ(window.pictures.size(), 3u);
    EXPECT_EQ(window.pictures[0].button, ToolbarButton::Home);
    EXPECT_EQ(window.pictures[0].look, ui::ButtonLook::Focused);
    EXPECT_EQ(window.pictures[1].button, ToolbarButton::Exit);
    EXPECT_EQ(window.pictures[2].button, ToolbarButton::Back);
    EXPECT_EQ(window.pictures[2].look, ui::ButtonLook::Normal);
}

// The fake refuses the Forward picture and throws std::runtime_error. Back, loaded before it,
// stays given to the window, and Open, after it, is never reached.
TEST(LoadButtonPictures, AnUnreadablePictureStopsTheRestButKeepsEarlierOnes) {
    TempFolder folder;
    BookConfig config;
    for (auto& [button, b] : config.buttons) {
        b.focusedPicture = b.normalPicture = folder.path();
    }
    config.buttons[ToolbarButton::Back].focusedPicture = folder.Write("a.bmp", Bitmap());
    config.buttons[ToolbarButton::Forward].focusedPicture = folder.Write("bad.bmp", "not a bitmap");
    config.buttons[ToolbarButton::Open].focusedPicture = folder.Write("c.bmp", Bitmap());
    FakeMainWindowView window;
    window.unreadablePictures.insert(config.buttons[ToolbarButton::Forward].focusedPicture);
    EXPECT_THROW(LoadButtonPictures(config, {}, window), std::runtime_error);
    ASSERT_EQ(window.pictures.size(), 1u);
    EXPECT_EQ(window.pictures[0].button, ToolbarButton::Back);
}

// A button picture is checked from its header before it is decoded: a bitmap larger than a button
// could ever show, or a file that is no bitmap, stops the rest with an error naming it.
TEST(LoadButtonPictures, OnlyBitmapsWithinBoundsAreDecoded) {
    // Each case puts the tested bytes on Forward, between two good bitmaps on Back and Open. 4096
    // x 4096 passes while 1 x 4097 fails, so a height of 4097 is over the bound even at a width of
    // 1.
    struct Case {
        const char* name;
        std::string bytes;
        std::string error; // empty: loaded
    } cases[] = {
        {"a small bitmap", Bitmap(), ""},
        {"the oldest bitmap header", testing::TestPicture("core.bmp"), ""},
        {"a bitmap of the largest size", testing::RleBitmap(4096, 4096), ""},
        {"one pixel too tall", testing::RleBitmap(1, 4097), "is not a usable bitmap: it is 1 x 4097 pixels"},
        {"20000 x 20000", testing::RleBitmap(20000, 20000),
         "is not a usable bitmap: it is 20000 x 20000 pixels"},
        {"a png named as a bitmap", testing::TestPicture("red.png"), "is not a valid bitmap."},
        {"no picture", "BM", "is not a valid bitmap."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        BookConfig config;
        for (auto& [button, b] : config.buttons) {
            b.focusedPicture = b.normalPicture = folder.path();
        }
        config.buttons[ToolbarButton::Back].focusedPicture = folder.Write("first.bmp", Bitmap());
        config.buttons[ToolbarButton::Forward].focusedPicture = folder.Write("picture.bmp", c.bytes);
        config.buttons[ToolbarButton::Open].focusedPicture = folder.Write("last.bmp", Bitmap());
        FakeMainWindowView window;
        // On success all three pictures reach the window. On failure, only first.bmp does, and the
        // message must begin with the picture's path, a space and the expected text.
        try {
            LoadButtonPictures(config, {}, window);
            EXPECT_EQ(c.error, "");
            EXPECT_EQ(window.pictures.size(), 3u);
        } catch (const std::runtime_error& error) {
            const std::string text = error.what();
            EXPECT_NE(c.error, "");
            EXPECT_EQ(text.find(folder / "picture.bmp " + c.error), 0u) << text;
            ASSERT_EQ(window.pictures.size(), 1u);
            EXPECT_EQ(window.pictures[0].path, folder / "first.bmp");
        }
    }
}

} // namespace
} // namespace vellumark::app
