#pragma once

#include "protect/page_decrypt.h"

#include <string>
#include <string_view>

namespace vellumark::search {

// What a list of pages holding a phrase may tell of one page. A page with a password comment shows
// nothing past the comment until its password is given, and the comment itself holds the password:
// such a page is listed by its title alone, marked as asking for a password, and no text of it is
// shown. Its title is read from what the page shows unanswered, so a title after the comment stays
// hidden too. Every list of pages (the viewer's list, the book tool's search) takes its rows from
// here, whatever else it shows of the pages that ask for nothing.
struct ListedPage {
    std::string title;
    // True: only `title` may be shown, with kAsksPasswordNote; no snippet, no text of the page.
    bool asksPassword = false;
};

// The mark of a page that asks for a password, in place of its text.
inline constexpr std::string_view kAsksPasswordNote = "Asks for a password";

// `storedHead`: the first kTitleHead bytes of the page as stored; `page`: the whole page read
// unanswered; `codePage`: the page is read as Windows-1252 text (it matched in that form).
ListedPage ListPage(std::string_view path, std::string_view storedHead, const protect::UnansweredPage& page,
                    bool codePage);

} // namespace vellumark::search
