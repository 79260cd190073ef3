// Feeds whole book files to the extraction. The first input byte picks how the book is read: even,
// as a plain archive from its first byte; odd, by searching it for the signature as the viewer
// searches its own executable. Besides the sanitizers' checks: nothing appears outside the
// extraction folder, every item lies inside it, the listing walks exactly the entries the
// extraction writes, and the cleanup leaves the folder removable.
#include "archive/extract.h"
#include "support/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One working folder for the whole run: the book, a sentinel, and each input's extraction folder.
// Kept for the life of the process (never destroyed) so the exit handler can still remove it.
const std::string& WorkFolder() {
    static const std::string* const folder = [] {
        auto* made = new std::string(vellumark::support::MakePrivateTempFolder());
        FILE* sentinel = std::fopen((*made + "sentinel").c_str(), "wb");
        std::fputs("untouched", sentinel);
        std::fclose(sentinel);
        std::atexit([] { vellumark::support::RemovePrivateFolder(WorkFolder()); });
        return made;
    }();
    return *folder;
}

std::size_t CountEntries(const std::string& folder) {
    std::size_t count = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
        }
        ::closedir(dir);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string& work = WorkFolder();
    const bool search = (data[0] & 1) != 0;
    const std::string book = work + "book";
    const int fd = ::open(book.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
        std::abort();
    }
    ::close(fd);

    const std::string root = work + "root/";
    ::mkdir(root.c_str(), 0700);
    vellumark::archive::ExtractionState state;
    state.SourceExe = book;
    vellumark::archive::ExtractOptions options;
    options.searchSignatureInOtherFile = search;
    options.verifyCrc = (data[0] & 2) != 0;
    vellumark::archive::ExtractAttachedArchive(state, root, options);

    for (const auto& item : state.ExtractedFileList) {
        if (item.compare(0, root.size(), root) != 0 || item.find("/../") != std::string::npos) {
            std::abort();
        }
    }
    // The work folder holds the sentinel, the book and the extraction folder, nothing else.
    if (CountEntries(work) != 3) {
        std::abort();
    }
    char sentinel[16] = {};
    FILE* in = std::fopen((work + "sentinel").c_str(), "rb");
    if (in == nullptr || std::fread(sentinel, 1, sizeof sentinel, in) != 9 ||
        std::string(sentinel) != "untouched") {
        std::abort();
    }
    std::fclose(in);

    std::size_t listed = 0;
    for (const auto& entry : vellumark::archive::ListAttachedArchive(state, search)) {
        listed += entry.extracted;
    }
    if (listed != state.ExtractedFileList.size()) {
        std::abort();
    }

    vellumark::archive::DeleteExtractedFiles(state);
    if (!vellumark::support::RemovePrivateFolder(root)) {
        std::abort();
    }
    return 0;
}
