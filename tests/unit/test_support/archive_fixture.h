#pragma once

#include "app/extraction_report.h"
#include "archive/extract.h"
#include "fakes/fake_message_box.h"
#include "test_support/temp_dir.h"
#include "test_support/zip_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark::testing {

// A temporary folder holding a book file and, beside it, the extraction folder "root", so tests
// can check that nothing appears next to the folder either.
class ArchiveFixture : public ::testing::Test {
protected:
    void SetUp() override { MakeFolder(Root()); }

    std::string Root() const { return dir / "root"; }

    // The book: program bytes (holding no signature) followed by the archive.
    std::string WriteBook(const std::string& archive, const std::string& program = FakeProgramBytes()) {
        const std::string path = dir / ("book" + std::to_string(books_++) + ".bin");
        WriteFile(path, program + archive);
        return path;
    }

    // Extracts a book file the way the book tool does: the signature is searched for in it.
    archive::ExtractResult Extract(const std::string& book, archive::ExtractOptions options = {}) {
        options.searchSignatureInOtherFile = true;
        return ExtractPlain(book, options);
    }

    // Extracts with the options as given (a file other than the program is then a plain archive),
    // and shows the problems met on `boxes` as the viewer does.
    archive::ExtractResult ExtractPlain(const std::string& book,
                                        const archive::ExtractOptions& options = {}) {
        state = {};
        state.SourceExe = book;
        auto result = archive::ExtractAttachedArchive(state, Root(), options);
        app::ShowExtractionProblems(result.problems, boxes);
        return result;
    }

    // ExtractedFileList with the extraction folder cut off the front.
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        const std::string prefix = Root() + "/";
        for (const auto& item : state.ExtractedFileList) {
            EXPECT_EQ(item.compare(0, prefix.size(), prefix), 0) << item;
            items.push_back(item.substr(std::min(prefix.size(), item.size())));
        }
        return items;
    }

    std::string Extracted(const std::string& relative) const { return ReadFile(Root() + "/" + relative); }

    TempDir dir;
    FakeMessageBox boxes;
    archive::ExtractionState state;

private:
    int books_ = 0;
};

} // namespace vellumark::testing
