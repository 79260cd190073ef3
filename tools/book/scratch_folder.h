#pragma once

#include "support/private_folder.h"
#include "support/stale_folders.h"

#include <string>

namespace vellumark::book {

// The private extraction folder of one inspection of a book, removed with everything in it at the
// end. It is marked in use as the viewer marks its own, so that a tool killed before its end leaves
// a folder the viewers' sweep takes for a dead one's and removes.
class ScratchFolder {
public:
    ScratchFolder() : path_(support::MakePrivateTempFolder()), inUse_(support::MarkFolderInUse(path_)) {}
    ~ScratchFolder() { support::RemoveHeldPrivateFolder(path_, inUse_.Get()); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    support::UniqueFd inUse_;
};

} // namespace vellumark::book
