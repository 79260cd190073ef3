#pragma once

#include "app/tform1.h"

#include "fakes/fake_browser_control.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_find_bar_view.h"
#include "fakes/fake_input_box.h"
#include "fakes/fake_main_window_view.h"
#include "fakes/fake_message_box.h"
#include "support/private_folder.h"
#include "test_support/temp_folder.h"
#include "test_support/zip_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vellumark::testing {

// One viewer process as the tests see it: a real private folder, a real book archive in its own
// folder, a start directory, and fakes for everything the window shows. The current directory
// is put back afterwards.
class ViewerFixture : public ::testing::Test {
protected:
    ViewerFixture() {
        std::filesystem::current_path(startDir.path());
        state.TempFolder = support::MakePrivateTempFolder();
        state.PagePasswordFolder = configDir.path();
        state.Extraction.SourceExe = books / "book.zip";
    }
    ~ViewerFixture() override { support::RemovePrivateFolder(state.TempFolder); }

    // Writes the book: the first entry deflated (as the book tool makes it), the rest stored.
    void WriteBook(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<ZipEntry> entries;
        for (const auto& [name, content] : files) {
            entries.push_back(entries.empty() ? DeflatedEntry(name, content) : StoredEntry(name, content));
        }
        books.Write("book.zip", BuildZip(entries));
    }

    // A viewer process as the next start of the book would have it: a new private folder, a state
    // of its own and a new form; the fakes are left to the caller.
    void StartAnotherViewer() {
        form.reset();
        support::RemovePrivateFolder(state.TempFolder);
        state = app::ViewerState{};
        state.TempFolder = support::MakePrivateTempFolder();
        state.PagePasswordFolder = configDir.path();
        state.Extraction.SourceExe = books / "book.zip";
        std::filesystem::current_path(startDir.path());
    }

    app::TForm1& Form() {
        if (!form) {
            form = std::make_unique<app::TForm1>(state, app::TForm1Services{window, browser, boxes, inputs,
                                                                            dialogs, search, phraseList,
                                                                            pageLists, findBar, clock});
        }
        return *form;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes.shown) {
            texts.push_back(shown.text);
        }
        return texts;
    }

    std::string Private(const std::string& name) const { return state.TempFolder + name; }

    CurrentDirectoryGuard cwdGuard;
    TempFolder startDir;
    TempFolder books;
    TempFolder configDir;
    app::ViewerState state;
    FakeMainWindowView window;
    FakeBrowserControl browser;
    FakeMessageBox boxes;
    FakeInputBox inputs;
    FakeDialogs dialogs;
    FakeSearchDialog search;
    FakePhraseList phraseList;
    FakePageList pageLists;
    // The time the form sees; unset, the steady clock. Set before the form is made.
    protect::SteadyClock clock;
    FakeFindBarView findBar;
    std::unique_ptr<app::TForm1> form;
};

} // namespace vellumark::testing
