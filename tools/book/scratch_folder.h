#pragma once

#include "support/private_folder.h"

#include <string>

namespace vellumark::book {

// The private extraction folder of one inspection of a book, removed with everything in it at the
// end.
class ScratchFolder {
public:
    ScratchFolder() : path_(support::MakePrivateTempFolder()) {}
    ~ScratchFolder() { support::RemovePrivateFolder(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace vellumark::book
