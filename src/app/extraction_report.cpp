/*
 * Shows one error box per extraction problem, titled by the problem's kind.
 */
#include "app/extraction_report.h"

namespace vellumark::app {
namespace {

const char* TitleOf(archive::ExtractionProblem::Kind kind) {
    switch (kind) {
    case archive::ExtractionProblem::Kind::EntryNotClosed:
        return "Error Closing...";
    case archive::ExtractionProblem::Kind::ArchiveNotFound:
    case archive::ExtractionProblem::Kind::EntryNameMissing:
        break;
    }
    // Every kind except EntryNotClosed ends here, including any kind the switch does not list.
    return "Archive error..";
}

} // namespace

void ShowExtractionProblems(const std::vector<archive::ExtractionProblem>& problems,
                            ui::MessageBoxService& boxes) {
    for (const auto& problem : problems) {
        boxes.ShowMessage(problem.message, TitleOf(problem.kind), ui::MessageKind::Error,
                          ui::MessageButtons::Ok);
    }
}

} // namespace vellumark::app
