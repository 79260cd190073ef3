#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vellumark::book {

// The viewer opens the last extracted entry whose path contains [HTML] First. Paths here are the
// entries' paths below the extraction folder as the viewer writes them ('/'-separated, folders
// ending with '/'); each is matched with a '/' in front, the separator that precedes it in the
// viewer's full path.

// Index of the entry the viewer opens, or nothing when `first` matches no entry (an empty value
// matches nothing).
std::optional<std::size_t> PageTheViewerOpens(const std::vector<std::string>& paths,
                                              const std::string& first);

struct FirstPageChoice {
    std::size_t page = 0;    // index of the intended first page
    std::size_t matches = 0; // how many entries `first` matches
};

// The page a reader expects `first` to open among the files that it matches: `exact` when given
// (the path named with --first), otherwise the shallowest, then the shortest path, then the
// first by name. Nothing when `first` matches no file.
std::optional<FirstPageChoice> ChooseIntendedFirstPage(const std::vector<std::string>& paths,
                                                       const std::string& first,
                                                       const std::optional<std::string>& exact);

} // namespace vellumark::book
