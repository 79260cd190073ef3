#include "app/book_zoom.h"

#include "app/zoom_ladder.h"
#include "support/files.h"
#include "support/state_folder.h"
#include "support/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vellumark::app {
namespace {

// FNV-1a, 64 bits: stable across builds and machines, which std::hash is not.
std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ULL;
    }
    return hash;
}

std::string ZoomFile(const std::string& stateFolder, const std::string& identity) {
    return stateFolder + "/zoom-" + identity;
}

} // namespace

std::string BookIdentity(const std::string& bookFile) {
    const std::unique_ptr<char, decltype(&std::free)> full(::realpath(bookFile.c_str(), nullptr), &std::free);
    struct stat info {};
    if (full == nullptr || ::stat(full.get(), &info) != 0) {
        return {};
    }
    const std::string key = std::string(full.get()) + '\0' + std::to_string(info.st_size) + '\0' +
                            std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(Fnv1a(key)));
    return hex.data();
}

std::optional<int> LoadBookZoom(const std::string& stateFolder, const std::string& identity) {
    if (stateFolder.empty() || identity.empty()) {
        return std::nullopt;
    }
    const support::UniqueFd fd(
        ::open(ZoomFile(stateFolder, identity).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::array<char, 16> text{};
    const ssize_t length = ::read(fd.Get(), text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) == text.size()) {
        return std::nullopt;
    }
    const char* end = text.data() + length;
    if (end[-1] == '\n') {
        --end;
    }
    int percent = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, percent);
    if (error != std::errc() || stop != end || !ZoomLadder::IsStep(percent)) {
        return std::nullopt;
    }
    return percent;
}

void SaveBookZoom(const std::string& stateFolder, const std::string& identity, int percent) {
    if (stateFolder.empty() || identity.empty()) {
        return;
    }
    support::PrepareStateFolder(stateFolder);
    support::ReplaceFileBytes(ZoomFile(stateFolder, identity), std::to_string(percent) + "\n", 0600);
}

} // namespace vellumark::app
