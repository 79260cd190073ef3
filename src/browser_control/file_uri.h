#pragma once

#include <optional>
#include <string>

namespace vellumark::browser_control {

// The web view speaks in URIs while the viewer's logic speaks in local paths. These two turn one
// into the other for file: addresses only; the bytes of a path are kept as they are (no character
// set conversion), so a page whose name is not UTF-8 still round-trips.

// "file://" followed by the absolute path with every byte outside the unreserved set and '/'
// percent-encoded. `absolutePath` must begin with '/'.
std::string FileUriFromPath(const std::string& absolutePath);

// The local path of a file: URI ("file:///a/b", "file://localhost/a/b", "file:/a/b"), percent
// escapes decoded and any query or fragment dropped. Nothing for other schemes, for a file: URI
// naming another host, and for one whose decoded path would hold a zero byte.
std::optional<std::string> PathFromFileUri(const std::string& uri);

// The page view loads no file whose path, escapes decoded, is not UTF-8 (it reports the operation
// as not supported). Such a path comes from a book written on Windows ("caf%E9.htm"), whose system
// read those bytes as Windows-1252, the reading the extraction writes such names in. This is
// `uri` with each folder or name of its path that is not UTF-8 in that reading, its query and
// fragment kept; nothing when the path is UTF-8 already or `uri` names no local file.
std::optional<std::string> WindowsSpelledFileUri(const std::string& uri);

// True when moving from `currentUri` to `targetUri` only scrolls the document already shown: the
// target carries a fragment and is otherwise the same address. The web view announces such a move
// like a navigation but loads nothing and reports no load-finished afterwards, so it must not run
// the page hooks (they would rewrite the page file and wait for a load that never comes).
bool IsSameDocumentJump(const std::string& currentUri, const std::string& targetUri);

} // namespace vellumark::browser_control
