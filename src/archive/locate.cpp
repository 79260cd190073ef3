#include "archive/extract.h"
#include "archive/find_pattern.h"

namespace vellumark::archive {

std::int64_t LocateAttachedArchive(const ExtractionState& state, bool searchSignatureInOtherFile) {
    const std::string own = ProgramOwnPath();
    const std::string& source = state.SourceExe.empty() ? own : state.SourceExe;
    if (searchSignatureInOtherFile || source == own) {
        return FindPatternInFile(source, ArchiveSignature(), 1);
    }
    // Any other file is read as a plain archive from its first byte.
    return 0;
}

} // namespace vellumark::archive
