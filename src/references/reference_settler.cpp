#include "references/reference_settler.h"

#include "references/page_encoding.h"
#include "references/readable_text.h"
#include "references/reference_scan.h"
#include "support/text_helpers.h"

#include <exception>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace vellumark::references {
namespace {

bool IsScanned(const std::string& fileName) {
    const std::string name = support::AsciiLower(fileName);
    return IsHtmlPageName(name) || IsStyleSheetName(name);
}

} // namespace

ReferenceSettler::ReferenceSettler(std::string root, const std::vector<std::string>& extractedFiles,
                                   std::function<bool()> endRequested, StoredFileGate* gate)
    : root_(std::move(root)), names_(root_, extractedFiles), aliases_(root_, names_),
      endRequested_(std::move(endRequested)), gate_(gate) {}

ReferenceSettler::~ReferenceSettler() {
    StopBackground();
}

void ReferenceSettler::LinkShadowedFiles() {
    aliases_.LinkShadowedFiles([this] { return StopAsked(); });
}

void ReferenceSettler::EnsureWritten(const RelativePath& stored) {
    if (gate_ != nullptr) {
        gate_->Ensure(stored);
        aliases_.LinkShadowedFilesOf(stored);
    }
}

std::vector<RelativePath> ReferenceSettler::ScanOnce(const RelativePath& file) {
    std::lock_guard lock(scanMutex_);
    if (!scanned_.insert(JoinPath(file)).second) {
        return {};
    }
    const RelativePath folder(file.begin(), file.end() - 1);
    // The file is read in pieces and each reference settled as it is found, so memory does not grow
    // with the file. A page repeats most of its references; each distinct one is settled once, as
    // long as the list of those seen stays small.
    std::unordered_set<std::string> seen;
    std::size_t seenBytes = 0;
    std::vector<RelativePath> loaded;
    std::unordered_set<std::string> loadedNames;
    // One piece of a page may hold thousands of references, each a link to make: a stop is looked
    // for before every one of them.
    bool stopped = false;
    // Names are asked for in the encoding the file is read in, which its first piece tells.
    const bool styleSheet = IsStyleSheetName(support::AsciiLower(file.back()));
    std::optional<TextEncoding> encoding;
    const auto settle = [&](const Reference& reference) {
        if (stopped || (stopped = StopAsked())) {
            return;
        }
        // Each remembered reference costs its text and the set's own entry, some 64 bytes.
        const std::size_t cost = reference.text.size() + 64;
        if (seenBytes + cost <= MaxSeenReferenceBytes) {
            if (!seen.insert(static_cast<char>(reference.use) + reference.text).second) {
                return;
            }
            seenBytes += cost;
        }
        const auto path = ResolveReference(
            folder, ReferenceAsRead(reference.text, encoding.value_or(TextEncoding::Undeclared)));
        if (!path) {
            return;
        }
        auto stored = names_.FileIgnoringCase(*path);
        if (!stored) {
            return;
        }
        // A style sheet loads with the page whatever names it (link href too); a page loads with
        // it only as a frame's or an object's source, never as a link's target or a resource.
        const std::string name = support::AsciiLower(stored->back());
        const bool loads = IsStyleSheetName(name) || reference.use != ReferenceUse::Link;
        if (loads) {
            EnsureWritten(*stored);
        }
        if (!aliases_.Reach(*path)) {
            return;
        }
        if ((IsStyleSheetName(name) || (reference.use == ReferenceUse::Source && IsHtmlPageName(name))) &&
            loadedNames.insert(JoinPath(*stored)).second) {
            loaded.push_back(std::move(*stored));
        }
    };
    ReferenceFinder finder(styleSheet, settle);
    // A stop asked for (the viewer ends) is seen between two pieces of even the largest file.
    const bool whole = ReadReadableText(root_ + JoinPath(file), [&](std::string_view piece) {
        if (!encoding) {
            encoding = styleSheet ? StyleSheetEncoding(piece) : HtmlEncoding(piece);
        }
        finder.Feed(piece);
        return !stopped && !StopAsked();
    });
    if (whole) {
        finder.Finish();
    }
    return loaded;
}

void ReferenceSettler::SettleWithWhatItLoads(const RelativePath& file) {
    std::vector<RelativePath> waiting{file};
    while (!waiting.empty() && !StopAsked()) {
        const RelativePath next = std::move(waiting.back());
        waiting.pop_back();
        for (auto& more : ScanOnce(next)) {
            waiting.push_back(std::move(more));
        }
    }
}

bool ReferenceSettler::SettleAddress(const std::string& path) {
    if (path.size() <= root_.size() || path.compare(0, root_.size(), root_) != 0) {
        return false;
    }
    const auto relative = SplitRelativePath(std::string_view(path).substr(root_.size()));
    if (!relative || relative->empty()) {
        return false;
    }
    const auto stored = names_.FileIgnoringCase(*relative);
    if (stored) {
        EnsureWritten(*stored);
    }
    aliases_.Reach(*relative);
    if (stored && IsScanned(stored->back())) {
        SettleWithWhatItLoads(*stored);
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void ReferenceSettler::EnsureFile(const std::string& path) {
    if (gate_ == nullptr || path.size() <= root_.size() || path.compare(0, root_.size(), root_) != 0) {
        return;
    }
    const auto relative = SplitRelativePath(std::string_view(path).substr(root_.size()));
    if (!relative || relative->empty()) {
        return;
    }
    if (const auto stored = names_.FileIgnoringCase(*relative)) {
        EnsureWritten(*stored);
    } else if (names_.HasExactFolder(*relative)) {
        // A folder of the book, made as its entries will make it: nothing else can take its place.
        std::string folder = root_;
        for (const auto& component : *relative) {
            folder += component + "/";
            ::mkdir(folder.c_str(), 0777);
        }
    }
}

void ReferenceSettler::SettleAll() {
    for (std::size_t file = 0; file < names_.FileCount(); ++file) {
        if (StopAsked()) {
            return;
        }
        if (IsScanned(names_.FileName(file))) {
            ScanOnce(names_.File(file));
        }
    }
}

void ReferenceSettler::StartBackground() {
    if (worker_.joinable()) {
        return;
    }
    worker_ = std::thread([this] {
        try {
            SettleAll();
        } catch (const std::exception&) {
            // Out of memory on a huge book: the rest is settled when the browser asks for it.
        }
    });
}

void ReferenceSettler::StopBackground() {
    stop_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
    stop_ = false;
}

void ReferenceSettler::RemoveLinks() {
    aliases_.RemoveAll();
}

} // namespace vellumark::references
