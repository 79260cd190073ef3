/*
 * Counts, per fragment-free address, how many frames show it, for the navigation rules. The counts
 * rise as documents are parsed and fall as they go. A main-document commit empties them all, since
 * the new page and its frames report themselves afresh.
 */
#include "browser_control/shown_documents.h"

namespace vellumark::browser_control {

namespace {

std::string WithoutFragment(const std::string& uri) {
    return uri.substr(0, uri.find('#'));
}

} // namespace

void ShownDocuments::MainDocumentCommitted() {
    // The new document and its frames report themselves once parsed.
    shown_.clear();
}

void ShownDocuments::DocumentShown(const std::string& uri) {
    // The same address in two frames counts 2, so one frame going keeps it listed.
    ++shown_[WithoutFragment(uri)];
}

void ShownDocuments::DocumentGone(const std::string& uri) {
    const auto found = shown_.find(WithoutFragment(uri));
    // An address never counted is ignored; reaching zero erases it, so lookups see only shown
    // documents.
    if (found != shown_.end() && --found->second == 0) {
        shown_.erase(found);
    }
}

bool ShownDocuments::IsJumpWithinAShownDocument(const std::string& targetUri) const {
    const auto hash = targetUri.find('#');
    return hash != std::string::npos && shown_.count(targetUri.substr(0, hash)) != 0;
}

std::size_t ShownDocuments::Count() const {
    std::size_t count = 0;
    for (const auto& [uri, frames] : shown_) {
        // A page with two frames showing one address is {page: 1, frame address: 2}, giving 3.
        count += frames;
    }
    return count;
}

} // namespace vellumark::browser_control
