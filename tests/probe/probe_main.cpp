// Runs the viewer's extraction on this program's own executable, the way the viewer does at
// start-up, and prints what happened, so that tests can append books to copies of it and watch a
// real process find and extract them.
//
// Output, one record a line:
//   ROOT <private folder>          first
//   START <archive offset or -1>
//   BOX <title>|<text>             each message box, in order
//   ITEM <path below the folder>   each ExtractedFileList item, in order
// With --keep the folder is left for the caller to inspect (and remove); otherwise the extracted
// files are deleted and the folder removed, as at the viewer's shutdown.

#include "app/extraction_report.h"
#include "archive/extract.h"
#include "support/private_folder.h"
#include "support/viewer_mark.h"
#include "ui/message_box.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

// The probe stands in for the viewer when tests build books, so it carries the viewer's mark.
VELLUMARK_PLACE_VIEWER_MARK;

namespace {

class ConsoleMessageBox : public vellumark::ui::MessageBoxService {
public:
    vellumark::ui::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                             vellumark::ui::MessageKind,
                                             vellumark::ui::MessageButtons) override {
        std::printf("BOX %s|%s\n", title.c_str(), text.c_str());
        return vellumark::ui::MessageAnswer::Ok;
    }
};

} // namespace

int main(int argc, char** argv) {
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0) {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: %s [--keep]\n", argv[0]);
            return 2;
        }
    }
    try {
        const std::string folder = vellumark::support::MakePrivateTempFolder();
        std::printf("ROOT %s\n", folder.c_str());
        vellumark::archive::ExtractionState state;
        ConsoleMessageBox boxes;
        const auto result = vellumark::archive::ExtractAttachedArchive(state, folder);
        vellumark::app::ShowExtractionProblems(result.problems, boxes);
        std::printf("START %lld\n", static_cast<long long>(result.archiveStart));
        for (const auto& item : state.ExtractedFileList) {
            const bool below = item.compare(0, folder.size(), folder) == 0;
            std::printf("ITEM %s\n", below ? item.c_str() + folder.size() : item.c_str());
        }
        if (!keep) {
            vellumark::archive::DeleteExtractedFiles(state);
            vellumark::support::RemovePrivateFolder(folder);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "probe: %s\n", e.what());
        return 1;
    }
    return 0;
}
