#include "references/stored_names.h"

#include "references/reference_scan.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

namespace vellumark::references {

std::string JoinPath(const RelativePath& path) {
    std::string joined;
    for (const auto& component : path) {
        if (!joined.empty()) {
            joined += '/';
        }
        joined += component;
    }
    return joined;
}

StoredNames::StoredNames(const std::string& root, const std::vector<std::string>& extractedFiles) {
    RelativePath lastFolders;
    for (const auto& item : extractedFiles) {
        if (item.size() <= root.size() || item.compare(0, root.size(), root) != 0) {
            continue;
        }
        const bool isFolder = item.back() == '/';
        auto path = SplitRelativePath(std::string_view(item).substr(root.size()));
        if (!path || path->empty()) {
            continue;
        }
        std::size_t folderDepth = isFolder ? path->size() : path->size() - 1;
        // Consecutive names mostly share their folders, which are then known already.
        const RelativePath folders(path->begin(), path->begin() + static_cast<std::ptrdiff_t>(folderDepth));
        if (folders == lastFolders) {
            folderDepth = 0;
        } else {
            lastFolders = folders;
        }
        for (std::size_t depth = 1; depth <= folderDepth; ++depth) {
            const RelativePath folder(path->begin(), path->begin() + static_cast<std::ptrdiff_t>(depth));
            std::string joined = JoinPath(folder);
            folderByFolded_[support::AsciiLower(joined)] = folder;
            exactFolders_.insert(std::move(joined));
        }
        if (isFolder) {
            continue;
        }
        const std::string joined = JoinPath(*path);
        if (exactFiles_.insert(joined).second) {
            files_.push_back(*path);
        }
        fileByFolded_[support::AsciiLower(joined)] = std::move(*path);
    }
    for (const auto& file : files_) {
        std::string folded = support::AsciiLower(JoinPath(file));
        if (fileByFolded_.at(folded) != file) {
            olderByFolded_[std::move(folded)].push_back(file);
        }
    }
}

namespace {

// `path` with each component that is not UTF-8 read as Windows-1252, the form the extraction wrote
// such a name in; nothing when every component is UTF-8 already.
std::optional<RelativePath> InWindowsSpelling(const RelativePath& path) {
    std::optional<RelativePath> converted;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!support::IsValidUtf8(path[i])) {
            if (!converted) {
                converted = path;
            }
            (*converted)[i] = support::Windows1252ToUtf8(path[i]);
        }
    }
    return converted;
}

std::optional<RelativePath> Lookup(const std::unordered_map<std::string, RelativePath>& byFolded,
                                   const RelativePath& path) {
    auto found = byFolded.find(support::AsciiLower(JoinPath(path)));
    if (found == byFolded.end()) {
        // A name escaped in its Windows bytes ("caf%E9.htm"), which the book's own system resolved.
        const auto windows = InWindowsSpelling(path);
        if (!windows) {
            return std::nullopt;
        }
        found = byFolded.find(support::AsciiLower(JoinPath(*windows)));
        if (found == byFolded.end()) {
            return std::nullopt;
        }
    }
    return found->second;
}

} // namespace

bool StoredNames::HasExactFile(const RelativePath& path) const {
    return exactFiles_.count(JoinPath(path)) != 0;
}

bool StoredNames::HasExactFolder(const RelativePath& path) const {
    return exactFolders_.count(JoinPath(path)) != 0;
}

std::optional<RelativePath> StoredNames::FileIgnoringCase(const RelativePath& path) const {
    return Lookup(fileByFolded_, path);
}

std::optional<RelativePath> StoredNames::FolderIgnoringCase(const RelativePath& path) const {
    return Lookup(folderByFolded_, path);
}

std::vector<StoredNames::Shadowed> StoredNames::ShadowedFiles() const {
    std::vector<Shadowed> shadowed;
    for (const auto& file : files_) {
        const std::string folded = support::AsciiLower(JoinPath(file));
        const auto& latest = fileByFolded_.at(folded);
        if (latest != file) {
            shadowed.push_back({file, latest});
        }
    }
    return shadowed;
}

std::vector<StoredNames::Shadowed> StoredNames::ShadowedFilesOf(const RelativePath& path) const {
    std::vector<Shadowed> shadowed;
    const std::string folded = support::AsciiLower(JoinPath(path));
    if (const auto found = olderByFolded_.find(folded); found != olderByFolded_.end()) {
        for (const auto& older : found->second) {
            shadowed.push_back({older, fileByFolded_.at(folded)});
        }
    }
    return shadowed;
}

} // namespace vellumark::references
