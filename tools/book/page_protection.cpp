#include "page_protection.h"

#include "protect/page_decrypt.h"
#include "protect/page_format.h"
#include "protect/scrambler.h"
#include "support/text_helpers.h"
#include "support/text_lines.h"
#include "tool_error.h"

#include <algorithm>
#include <optional>

namespace vellumark::book {

namespace {

constexpr char EndOfText = 26;

// ASCII letters folded, as the viewer compares the keys of a password comment.
std::size_t FindAnyCase(std::string_view text, std::string_view upperWord) {
    const auto at =
        std::search(text.begin(), text.end(), upperWord.begin(), upperWord.end(), [](char a, char b) {
            return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
        });
    return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

// A quick look before the viewer's own reading is asked: most lines hold no comment at all.
bool MayBePasswordComment(std::string_view line) {
    return line.find("<!--") != std::string_view::npos &&
           FindAnyCase(line, "PASSWORD=") != std::string_view::npos;
}

bool SameComment(const std::optional<protect::PasswordComment>& a,
                 const std::optional<protect::PasswordComment>& b) {
    return a && b && a->password == b->password && a->pageName == b->pageName;
}

// What the viewer asks when it reads `storedLine` as the second line of a page whose first line is
// `firstLine` (the marker for an encrypted page): its own page decoder decides, so what the tool
// checks is what the viewer does.
std::optional<protect::PasswordComment> CommentTheViewerSees(std::string_view firstLine,
                                                             std::string_view storedLine) {
    std::string page;
    support::AppendTextLine(page, firstLine);
    support::AppendTextLine(page, storedLine);
    std::optional<protect::PasswordComment> seen;
    protect::DecryptPageBytes(page, [&](const std::string& password, const std::string& pageName) {
        if (!seen) {
            seen = protect::PasswordComment{password, pageName};
        }
        return true;
    });
    return seen;
}

// A stored line reads back as one line: no carriage return (which would end it) or byte 26 (which
// would end the page), and no line feed first (skipped as part of the line end before it).
bool ReadsBackWhole(std::string_view stored) {
    return stored.find_first_of(std::string_view("\r\x1a", 2)) == std::string_view::npos &&
           (stored.empty() || stored.front() != '\n');
}

// The stored line with the page name's part ("PAGE=" up to the name's closing quote) left plain,
// so the viewer finds the name where it looks for it; nothing when the line names no page.
std::optional<std::string> WithPlainPageName(std::string_view plain, std::string scrambled) {
    const auto key = FindAnyCase(plain, "PAGE=");
    if (key == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t end = key + 5;
    if (const auto open = plain.find('"', end); open != std::string_view::npos) {
        if (const auto close = plain.find('"', open + 1); close != std::string_view::npos) {
            end = close + 1;
        }
    }
    std::copy(plain.begin() + static_cast<long>(key), plain.begin() + static_cast<long>(end),
              scrambled.begin() + static_cast<long>(key));
    return scrambled;
}

std::string LineOf(const std::string& name, std::size_t index) {
    return name + " line " + std::to_string(index + 1);
}

// The viewer takes the first quoted text of the line as the password, whatever key it follows; a
// comment that names its page first asks for the name. The password itself is not repeated here.
void WarnAboutNameFirst(const std::string& name, std::size_t index, std::string_view line,
                        ProtectedPage& page) {
    const auto pageKey = FindAnyCase(line, "PAGE=");
    if (pageKey != std::string_view::npos && pageKey < FindAnyCase(line, "PASSWORD=")) {
        page.warnings.push_back(LineOf(name, index) +
                                ": the viewer takes the first quoted text of a password comment as its "
                                "password, here the PAGE name; write PASSWORD=\"...\" before PAGE=");
    }
}

// One line of an encrypted page, its password comment (if any) kept readable for the viewer.
std::string EncryptLine(const std::string& name, std::size_t index, const std::string& plain,
                        ProtectedPage& page) {
    std::string stored = protect::ScrambleValue(plain);
    if (MayBePasswordComment(plain)) {
        const auto meant = CommentTheViewerSees("", plain);
        if (meant) {
            WarnAboutNameFirst(name, index, plain, page);
        }
        if (meant && meant->pageName != protect::UnnamedPageName) {
            const auto named = WithPlainPageName(plain, stored);
            if (named && ReadsBackWhole(*named) &&
                SameComment(CommentTheViewerSees(protect::EncryptedPageMarker, *named), meant)) {
                stored = *named;
            } else {
                page.warnings.push_back(LineOf(name, index) + ": PAGE=\"" + meant->pageName +
                                        "\" cannot stand unscrambled on this line, so the viewer files its "
                                        "password under \"" +
                                        std::string(protect::UnnamedPageName) +
                                        "\", shared by every page without a name; put the comment on a "
                                        "line of its own with plain ASCII text");
            }
        }
        const auto seen = CommentTheViewerSees(protect::EncryptedPageMarker, stored);
        if (meant && (!seen || seen->password != meant->password)) {
            throw ToolError(LineOf(name, index) + ": the password comment cannot be stored encrypted so "
                                                  "that the viewer reads its password");
        }
        if (seen) {
            page.pageNames.push_back(seen->pageName);
        }
    }
    if (!ReadsBackWhole(stored)) {
        throw ToolError(LineOf(name, index) +
                        " holds control characters that an encrypted page cannot store");
    }
    return stored;
}

} // namespace

ProtectedPage ProtectPage(const std::string& name, std::string_view source, bool encrypt) {
    ProtectedPage page;
    // The viewer stops reading a page at byte 26; an encrypted page holds only what it reads.
    const std::string_view read = encrypt ? source.substr(0, source.find(EndOfText)) : source;
    const auto lines = support::SplitLinesKeepingEnds(read);
    page.lineEndsRewritten = std::any_of(lines.begin(), lines.end(), [](const support::TextLine& line) {
        return line.ending == "\n" || line.ending == "\r";
    });

    if (encrypt) {
        support::AppendTextLine(page.stored, protect::EncryptedPageMarker);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            support::AppendTextLine(page.stored, EncryptLine(name, i, lines[i].text, page));
        }
        page.changed = true;
        return page;
    }

    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!MayBePasswordComment(lines[i].text)) {
            continue;
        }
        const auto seen = CommentTheViewerSees("", lines[i].text);
        if (!seen) {
            continue;
        }
        if (i == 0) {
            page.warnings.push_back(LineOf(name, i) +
                                    ": the viewer never reads a password comment on a page's first line, "
                                    "so the page opens without a question; move it to a line below");
            continue;
        }
        WarnAboutNameFirst(name, i, lines[i].text, page);
        page.pageNames.push_back(seen->pageName);
    }
    if (page.pageNames.empty()) {
        page.lineEndsRewritten = false;
        return page;
    }
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& line : lines) {
        texts.push_back(line.text);
    }
    page.stored = support::JoinTextLines(texts);
    page.changed = page.stored != source;
    return page;
}

std::vector<std::string> HiddenCommentWarnings(const std::string& name, std::string_view source) {
    if (source.find("<!--") == std::string_view::npos) {
        return {}; // pictures and most other files: nothing to split into lines
    }
    for (const auto& line : support::SplitLinesKeepingEnds(source)) {
        if (MayBePasswordComment(line.text) && CommentTheViewerSees("", line.text)) {
            return {name + " holds a password comment, but the viewer asks for passwords only in pages "
                           "(names holding .htm or .txt): it shows this file without a question"};
        }
    }
    return {};
}

} // namespace vellumark::book
