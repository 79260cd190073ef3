#include "search/phrase_list.h"

#include "archive/find_pattern.h"
#include "search/listed_page.h"
#include "support/io_error.h"
#include "support/paths.h"
#include "support/text_helpers.h"
#include "support/windows_text.h"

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

// `codePage`: the page matched in the phrase's Windows-1252 form, so its text is read as such.
PhraseListRow MakeRow(const std::string& path, std::uint64_t offset, std::size_t length, bool html,
                      bool codePage) {
    const auto text = [codePage](std::string_view bytes) {
        return codePage ? support::Windows1252ToUtf8(bytes) : std::string(bytes);
    };
    PhraseListRow row;
    row.path = path;
    row.html = html;
    protect::UnansweredPage page(kTitleHead);
    try {
        protect::ReadUnansweredPage(path, page);
    } catch (const support::IoError&) {
        // Unreadable now: nothing of it is known to be free to show, so it keeps only its name.
        row.title = PageTitle(path, {}, false);
        return row;
    }
    const ListedPage listed = ListPage(path, ReadBytes(path, 0, kTitleHead), page, codePage);
    row.title = listed.title;
    row.asksPassword = listed.asksPassword;
    if (row.asksPassword) {
        return row;
    }
    const std::uint64_t start = offset > kSnippetBefore ? offset - kSnippetBefore : 0;
    const std::string context =
        ReadBytes(path, start, static_cast<std::size_t>(offset - start) + length + kSnippetAfter);
    const std::string_view view(context);
    const auto before = static_cast<std::size_t>(offset - start);
    if (view.size() < before + length) {
        // The file shrank after it was searched; the row keeps its title without a context.
        return row;
    }
    row.snippet = MakeSnippet(text(view.substr(0, before)), text(view.substr(before, length)),
                              text(view.substr(before + length)), html);
    return row;
}

} // namespace

bool IsHtmlPage(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return support::AsciiLower(name).find(".htm") != std::string::npos;
}

std::optional<std::string> CodePageForm(const std::string& phrase) {
    auto form = support::Utf8ToWindows1252(phrase);
    if (form && *form == phrase) {
        return std::nullopt;
    }
    return form;
}

PhraseLister::PhraseLister(std::string phrase, PhraseListSink& sink, std::stop_token stop)
    : phrase_(std::move(phrase)), codePagePhrase_(CodePageForm(phrase_)), sink_(sink),
      stop_(std::move(stop)) {}

void PhraseLister::Add(const std::string& path) {
    if (stop_.stop_requested()) {
        result_.stopped = true;
        return;
    }
    if (!support::IsPageAddress(path)) {
        return;
    }
    std::int64_t offset = archive::FindFirstPatternInFile(path, phrase_, stop_);
    const bool codePage = offset < 0 && codePagePhrase_.has_value();
    if (codePage) {
        offset = archive::FindFirstPatternInFile(path, *codePagePhrase_, stop_);
    }
    if (offset < 0) {
        return;
    }
    const bool html = IsHtmlPage(path);
    const std::size_t length = codePage ? codePagePhrase_->size() : phrase_.size();
    PhraseListRow row = MakeRow(path, static_cast<std::uint64_t>(offset), length, html, codePage);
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
