#pragma once

#include "archive/extract.h"
#include "ui/message_box.h"

#include <vector>

namespace vellumark::app {

// Shows the extraction's problems to the reader, one error box each, in the order they were met:
// "Archive error.." for the archive's own problems, "Error Closing..." naming the file that could
// not be closed.
void ShowExtractionProblems(const std::vector<archive::ExtractionProblem>& problems,
                            ui::MessageBoxService& boxes);

} // namespace vellumark::app
