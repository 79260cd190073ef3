#pragma once

#include "archive/archive_walk.h"
#include "archive/extract.h"

#include <string>

namespace vellumark::archive {

// Records how an ended walk ended in an extraction's result or in a scan's, which name these
// findings alike: where it broke off, the missing name the reader is told about, a cut-short book.
template <class Result>
void RecordWalkEnd(const ArchiveWalk& walk, SourceReader& reader, const std::string& lastName,
                   Result& result) {
    result.endProblem = DescribeWalkEnd(walk, reader, lastName);
    const WalkStop stop = walk.Stop();
    if (stop == WalkStop::EmptyName) {
        result.problems.push_back(
            {ExtractionProblem::Kind::EntryNameMissing, "", "Error retreiving filename."});
    }
    result.cutShort =
        stop == WalkStop::CutHeader || stop == WalkStop::NextOutOfRange || stop == WalkStop::EndOfFile;
}

} // namespace vellumark::archive
