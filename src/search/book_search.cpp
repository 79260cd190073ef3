#include "search/book_search.h"

#include "archive/entry_plan.h"
#include "archive/find_pattern.h"
#include "search/listed_page.h"
#include "search/page_text.h"
#include "search/phrase_list.h"
#include "support/paths.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace vellumark::search {
namespace {

// What searching one entry found.
struct EntryFinding {
    bool found = false;
    std::string title; // only when the page matches
    bool asksPassword = false;
};

// Searches one page's bytes as they are decoded, keeping only its head, and leaves its title behind
// when it matches.
class PageScanOutput : public archive::DecodedOutput {
public:
    PageScanOutput(const std::string& item, const std::string& phrase,
                   const std::optional<std::string>& codePagePhrase, EntryFinding& finding)
        : item_(item), scanner_(phrase), codePageScanner_(codePagePhrase.value_or(std::string())),
          finding_(finding) {}
    ~PageScanOutput() override {
        // A page that holds only the Windows-1252 form was written in that code page.
        finding_.found = scanner_.Found() || codePageScanner_.Found();
        // The title is made here, so that a page found keeps a short title, not its head.
        if (finding_.found) {
            unanswered_.Finish();
            const ListedPage listed = ListPage(item_, head_, unanswered_, !scanner_.Found());
            finding_.title = listed.title;
            finding_.asksPassword = listed.asksPassword;
        }
    }
    PageScanOutput(const PageScanOutput&) = delete;
    PageScanOutput& operator=(const PageScanOutput&) = delete;

    void Write(const std::uint8_t* data, std::size_t n) override {
        if (head_.size() < kTitleHead) {
            head_.append(reinterpret_cast<const char*>(data), std::min(n, kTitleHead - head_.size()));
        }
        scanner_.Feed({data, n});
        codePageScanner_.Feed({data, n});
        if (unansweredOpen_) {
            unansweredOpen_ = unanswered_.Feed({reinterpret_cast<const char*>(data), n});
        }
    }

private:
    std::string item_;
    archive::FoldedPatternScanner scanner_;
    // Never finds anything when the phrase has no other form (an empty pattern).
    archive::FoldedPatternScanner codePageScanner_;
    std::string head_;
    // What the page shows without its passwords, up to its first password comment.
    protect::UnansweredPage unanswered_{kTitleHead};
    bool unansweredOpen_ = true;
    EntryFinding& finding_;
};

} // namespace

BookSearchResult SearchBookPages(const archive::ExtractionState& state, std::string_view phrase,
                                 bool searchSignatureInOtherFile, unsigned workers) {
    // Findings by entry index; a map keeps each one where the decoding threads put it.
    const std::string wanted(phrase);
    const std::optional<std::string> codePagePhrase = CodePageForm(wanted);
    std::mutex mutex;
    std::map<std::size_t, EntryFinding> findings;
    const archive::EntryOutputFactory outputFor =
        [&](const archive::ScannedEntry& entry) -> std::unique_ptr<archive::DecodedOutput> {
        if (!support::IsPageAddress(entry.item)) {
            return nullptr;
        }
        const std::lock_guard lock(mutex);
        return std::make_unique<PageScanOutput>(entry.item, wanted, codePagePhrase, findings[entry.index]);
    };
    BookSearchResult result;
    result.scan = archive::ScanAttachedArchive(state, searchSignatureInOtherFile, outputFor, workers);

    // The file a name leaves on disk is its last entry's, whichever way each entry writes the name
    // ("./p.htm", "P.HTM"); the name keeps its first place.
    const auto& items = result.scan.items;
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const auto& item : items) {
        keys.push_back(archive::DiskKeyOf(item));
    }
    std::map<std::string_view, std::size_t> lastEntry;
    for (const auto& [index, finding] : findings) {
        lastEntry[keys[index]] = index;
    }
    std::vector<BookPageMatch> html;
    std::vector<BookPageMatch> other;
    std::set<std::string_view> listed;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto last = lastEntry.find(keys[index]);
        if (items[index].ends_with('/') || last == lastEntry.end() || !listed.insert(keys[index]).second) {
            continue;
        }
        const EntryFinding& finding = findings.at(last->second);
        if (!finding.found) {
            continue;
        }
        const bool isHtml = IsHtmlPage(items[index]);
        (isHtml ? html : other).push_back({items[index], finding.title, finding.asksPassword});
    }
    result.pages = std::move(html);
    std::move(other.begin(), other.end(), std::back_inserter(result.pages));
    return result;
}

} // namespace vellumark::search
