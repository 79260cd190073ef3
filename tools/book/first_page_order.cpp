/*
 * Reproduces how the viewer picks its opening page from the HTML First value, and separately ranks
 * the files a reader would expect that value to open, so the two answers can be compared. Both
 * functions match First as a substring of each path with a '/' put in front.
 */
#include "first_page_order.h"

#include <algorithm>
#include <tuple>

namespace vellumark::book {

namespace {

bool Matches(const std::string& path, const std::string& first) {
    // With the leading '/', a First of "/index.html" matches the top-level entry "index.html" as
    // well as "sub/index.html".
    return !first.empty() && ("/" + path).find(first) != std::string::npos;
}

bool IsFile(const std::string& path) {
    return !path.empty() && path.back() != '/';
}

} // namespace

std::optional<std::size_t> PageTheViewerOpens(const std::vector<std::string>& paths,
                                              const std::string& first) {
    std::optional<std::size_t> page;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // There is no break, so a later match overwrites an earlier one: for paths "a/index.html",
        // "index.html" and First "index.html" the result is 1.
        if (Matches(paths[i], first)) {
            page = i;
        }
    }
    return page;
}

std::optional<FirstPageChoice> ChooseIntendedFirstPage(const std::vector<std::string>& paths,
                                                       const std::string& first,
                                                       const std::optional<std::string>& exact) {
    std::optional<FirstPageChoice> choice;
    const auto rank = [&](std::size_t i) {
        // Tuples compare by slash count, then length, then path text, so "index.html" (0 slashes)
        // ranks before "doc/index.html" (1).
        const auto depth = std::count(paths[i].begin(), paths[i].end(), '/');
        return std::make_tuple(depth, paths[i].size(), paths[i]);
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!IsFile(paths[i]) || !Matches(paths[i], first)) {
            continue;
        }
        if (!choice) {
            choice = FirstPageChoice{i, 0};
        }
        ++choice->matches;
        // With exact given, only an entry equal to it moves the choice; otherwise a strictly lower
        // rank wins, so the earlier index stays on a tie.
        const bool better = exact ? paths[i] == *exact : rank(i) < rank(choice->page);
        if (better) {
            choice->page = i;
        }
    }
    // If exact never matched, page still points at some other matching file, so the result is
    // dropped rather than reporting a wrong page.
    if (choice && exact && paths[choice->page] != *exact) {
        return std::nullopt;
    }
    return choice;
}

} // namespace vellumark::book
