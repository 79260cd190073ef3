#include "search/phrase_list.h"

#include "archive/find_pattern.h"
#include "support/paths.h"
#include "support/text_helpers.h"

#include <fstream>
#include <utility>

namespace vellumark::search {
namespace {

std::string ReadBytes(const std::string& path, std::uint64_t offset, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    if (!in.seekg(static_cast<std::streamoff>(offset))) {
        return {};
    }
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

PhraseListRow MakeRow(const std::string& path, std::uint64_t offset, std::size_t length, bool html) {
    PhraseListRow row;
    row.path = path;
    row.html = html;
    row.title = PageTitle(path, ReadBytes(path, 0, kTitleHead), html);
    const std::uint64_t start = offset > kSnippetBefore ? offset - kSnippetBefore : 0;
    const std::string context =
        ReadBytes(path, start, static_cast<std::size_t>(offset - start) + length + kSnippetAfter);
    const std::string_view view(context);
    const auto before = static_cast<std::size_t>(offset - start);
    if (view.size() < before + length) {
        // The file shrank after it was searched; the row keeps its title without a context.
        return row;
    }
    row.snippet =
        MakeSnippet(view.substr(0, before), view.substr(before, length), view.substr(before + length), html);
    return row;
}

} // namespace

bool IsHtmlPage(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return support::AsciiLower(name).find(".htm") != std::string::npos;
}

PhraseLister::PhraseLister(std::string phrase, PhraseListSink& sink, std::stop_token stop)
    : phrase_(std::move(phrase)), sink_(sink), stop_(std::move(stop)) {}

void PhraseLister::Add(const std::string& path) {
    if (stop_.stop_requested()) {
        result_.stopped = true;
        return;
    }
    if (!support::IsPageAddress(path)) {
        return;
    }
    const std::int64_t offset = archive::FindFirstPatternInFile(path, phrase_, stop_);
    if (offset < 0) {
        return;
    }
    const bool html = IsHtmlPage(path);
    PhraseListRow row = MakeRow(path, static_cast<std::uint64_t>(offset), phrase_.size(), html);
    if (html) {
        sink_.RowFound(row);
        ++result_.pages;
    } else {
        heldBack_.push_back(std::move(row));
    }
}

PhraseListResult PhraseLister::Finish() {
    // A file cut short by a stop counts as not matching, so a stop at any time leaves the list
    // incomplete.
    result_.stopped = result_.stopped || stop_.stop_requested();
    for (const auto& row : heldBack_) {
        if (stop_.stop_requested()) {
            break;
        }
        sink_.RowFound(row);
        ++result_.pages;
    }
    heldBack_.clear();
    return result_;
}

PhraseListResult ListPagesHolding(const std::vector<std::string>& extractedFileList, std::string_view phrase,
                                  PhraseListSink& sink, const std::stop_token& stop) {
    PhraseLister lister(std::string(phrase), sink, stop);
    for (const auto& path : extractedFileList) {
        lister.Add(path);
    }
    return lister.Finish();
}

} // namespace vellumark::search
