/*
 * Builds the title and password flag that a list of pages shows for one page.
 */
#include "search/listed_page.h"

#include "search/page_text.h"
#include "search/phrase_list.h"
#include "support/windows_text.h"

namespace vellumark::search {

ListedPage ListPage(std::string_view path, std::string_view storedHead, const protect::UnansweredPage& page,
                    bool codePage) {
    ListedPage listed;
    listed.asksPassword = page.AsksPassword();
    const std::string_view head = listed.asksPassword ? std::string_view(page.ShownText()) : storedHead;
    // Either source is read as Windows-1252 when codePage is set; a page that is not HTML is
    // titled by its file name alone.
    listed.title =
        PageTitle(path, codePage ? support::Windows1252ToUtf8(head) : std::string(head), IsHtmlPage(path));
    return listed;
}

} // namespace vellumark::search
