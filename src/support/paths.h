#pragma once

#include <string>
#include <string_view>

namespace vellumark::support {

// `folder` ending with exactly the '/' it may lack ("" becomes "/").
std::string WithTrailingSlash(std::string folder);

// True when an address or path names a page: its ASCII-lower-cased form holds ".htm" or ".txt"
// anywhere (".html", ".HTM" and "page.htm#part" all count). The page hooks handle these, the search
// looks inside them and the book tool encrypts only these.
bool IsPageAddress(std::string_view address);

} // namespace vellumark::support
