#include "link_check.h"

#include "references/page_encoding.h"
#include "references/readable_text.h"
#include "references/reference_scan.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

#include <set>

namespace vellumark::book {

namespace {

// The book's names are checked below a root of their own; any prefix does, as long as it is the
// same for the names and the lookups.
constexpr const char* Root = "/book/";

// Addresses that are not files of the book at all: empty once the anchor or query is cut off, or
// with a scheme before the first slash ("http:", "mailto:", "javascript:", "data:").
bool NamesNoFile(std::string_view reference) {
    std::string_view text = reference.substr(0, reference.find_first_of("#?"));
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n' || text.front() == '\f')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return true;
    }
    const auto colon = text.find(':');
    return colon != std::string_view::npos && colon < text.find_first_of("/\\");
}

// A name as the viewer writes it on disk: the book stores names as the source folder holds them,
// and a name that is not UTF-8 comes from Windows and is written in its Windows-1252 reading.
std::string AsWritten(const std::string& path) {
    return support::TextFromWindows(path);
}

std::vector<std::string> Rooted(const std::vector<std::string>& paths) {
    std::vector<std::string> rooted;
    rooted.reserve(paths.size());
    for (const auto& path : paths) {
        rooted.push_back(Root + AsWritten(path));
    }
    return rooted;
}

} // namespace

LinkCheck::LinkCheck(const std::vector<std::string>& extractedPaths) : names_(Root, Rooted(extractedPaths)) {}

bool LinkCheck::Reads(const std::string& path) {
    const std::string folded = support::AsciiLower(support::FileNamePart(path));
    return references::IsHtmlPageName(folded) || references::IsStyleSheetName(folded);
}

void LinkCheck::Check(const std::string& path, std::string bytes) {
    const std::string written = AsWritten(path);
    const auto components = references::SplitRelativePath(written);
    if (!components || components->empty()) {
        return;
    }
    const references::RelativePath folder(components->begin(), components->end() - 1);
    const std::string text = references::ReadableText(std::move(bytes));
    const bool styleSheet = references::IsStyleSheetName(support::AsciiLower(components->back()));
    // A name is judged as the page view asks for it: in the characters the file's encoding gives
    // its bytes, and found as the viewer finds it (another letter case, Windows-1252 escapes).
    const references::TextEncoding encoding =
        styleSheet ? references::StyleSheetEncoding(text) : references::HtmlEncoding(text);
    std::set<std::string> seen;
    for (const auto& reference : references::FindReferences(text, styleSheet)) {
        if (NamesNoFile(reference.text) || !seen.insert(reference.text).second) {
            continue;
        }
        const auto target =
            references::ResolveReference(folder, references::ReferenceAsRead(reference.text, encoding));
        if (!target) {
            problems_.push_back({written, reference.text, false, true});
        } else if (!names_.HasExactFile(*target)) {
            problems_.push_back(
                {written, reference.text, names_.FileIgnoringCase(*target).has_value(), false});
        }
    }
}

} // namespace vellumark::book
