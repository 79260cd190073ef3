#pragma once

#include <string>

namespace vellumark::browser_control {

// True when the view's history entry at `uri` is a page the reader can go back or forward to.
// The view starts on a blank page of its own before the book's first page is shown; that entry
// is not a page of the reader's, so Back on the first page leaves that page shown.
bool IsHistoryPage(const std::string& uri);

} // namespace vellumark::browser_control
