/*
 * Walks the plan's entries in archive order, skipping folders and the configuration entry, and
 * reads each file into one reused buffer. Pages go through ProtectPage, which fills the warning,
 * encrypted, password and line-end lists; other files only give hidden-comment warnings. LinkCheck
 * is built from the extracted paths, so references resolve against where the viewer writes each
 * file.
 */
#include "book_inspection.h"

#include "file_io.h"
#include "page_protection.h"
#include "support/paths.h"

namespace vellumark::book {

BookInspection InspectBook(const BookPlan& plan) {
    BookInspection found;
    const auto paths = ExtractedPaths(plan.entries);
    LinkCheck links(paths);
    std::string content;
    // The index i addresses both plan.entries and paths, which ExtractedPaths builds in the same
    // order.
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        const PlannedEntry& entry = plan.entries[i];
        if (entry.item.isFolder || entry.isConfig) {
            continue;
        }
        const std::string& name = entry.item.name;
        ReadWholeFile(entry.item.diskPath, content);
        if (support::IsPageAddress(name)) {
            ProtectedPage page = ProtectPage(name, content, entry.encrypt);
            found.warnings.insert(found.warnings.end(), page.warnings.begin(), page.warnings.end());
            if (entry.encrypt) {
                found.encryptedPages.push_back(name);
            }
            if (!page.pageNames.empty()) {
                found.passwordPages.push_back({name, std::move(page.pageNames)});
            }
            if (page.lineEndsRewritten) {
                found.lineEndPages.push_back(name);
            }
        } else {
            const auto hidden = HiddenCommentWarnings(name, content);
            found.warnings.insert(found.warnings.end(), hidden.begin(), hidden.end());
        }
        if (LinkCheck::Reads(paths[i])) {
            // The content is moved into the checker, then cleared so the next read starts from an
            // empty string rather than a moved-from one.
            links.Check(paths[i], std::move(content));
            content.clear();
        }
    }
    found.referenceProblems = links.Problems();
    return found;
}

} // namespace vellumark::book
