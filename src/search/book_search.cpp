#include "search/book_search.h"

#include "archive/entry_plan.h"
#include "search/phrase_list.h"
#include "search/reader_text.h"
#include "support/paths.h"

#include <algorithm>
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
    std::optional<PageFinding> found;
};

// Keeps a page's bytes as they are decoded (up to the size a page is searched in) and, once the
// page is whole, leaves behind what it holds of the phrase.
class PageScanOutput : public archive::DecodedOutput {
public:
    PageScanOutput(const std::string& item, const std::string& matchForm, EntryFinding& finding)
        : item_(item), matchForm_(matchForm), finding_(finding) {}
    ~PageScanOutput() override { finding_.found = FindInPage(item_, page_, matchForm_, IsHtmlPage(item_)); }
    PageScanOutput(const PageScanOutput&) = delete;
    PageScanOutput& operator=(const PageScanOutput&) = delete;

    void Write(const std::uint8_t* data, std::size_t n) override {
        if (page_.size() < kLargestSearchedPage) {
            page_.append(reinterpret_cast<const char*>(data),
                         std::min(n, kLargestSearchedPage - page_.size()));
        }
    }

private:
    std::string item_;
    const std::string& matchForm_;
    std::string page_;
    EntryFinding& finding_;
};

} // namespace

BookSearchResult SearchBookPages(const archive::ExtractionState& state, std::string_view phrase,
                                 bool searchSignatureInOtherFile, unsigned workers) {
    // Findings by entry index; a map keeps each one where the decoding threads put it.
    const std::string matchForm = MatchForm(phrase);
    std::mutex mutex;
    std::map<std::size_t, EntryFinding> findings;
    const archive::EntryOutputFactory outputFor =
        [&](const archive::ScannedEntry& entry) -> std::unique_ptr<archive::DecodedOutput> {
        if (matchForm.empty() || !support::IsPageAddress(entry.item)) {
            return nullptr;
        }
        const std::lock_guard lock(mutex);
        return std::make_unique<PageScanOutput>(entry.item, matchForm, findings[entry.index]);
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
    std::vector<PhraseListRow> rows;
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
        PhraseListRow row;
        row.path = row.bookPath = items[index];
        row.finding = *finding.found;
        row.html = IsHtmlPage(items[index]);
        row.order = index;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), RanksBefore);
    for (auto& row : rows) {
        result.pages.push_back({row.bookPath, std::move(row.finding.title), row.finding.asksPassword});
    }
    return result;
}

} // namespace vellumark::search
