/*
 * Converts between file: URIs and raw path bytes, and helps the navigation rules. FileUriFromPath
 * and PathFromFileUri are inverse for absolute paths: every escaped byte decodes back to itself.
 * WindowsSpelledFileUri builds on both to re-encode non-UTF-8 names, and IsSameDocumentJump
 * compares addresses by their text before any fragment.
 */
#include "browser_control/file_uri.h"

#include "support/text_helpers.h"
#include "support/windows_text.h"

#include <algorithm>
#include <string_view>

namespace vellumark::browser_control {
namespace {

// The RFC 3986 unreserved set, which FileUriFromPath leaves unescaped.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Only the text is lowered, so `prefix` must already be lowercase.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && support::AsciiLower(text.substr(0, prefix.size())) == prefix;
}

} // namespace

std::string FileUriFromPath(const std::string& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolutePath) {
        if (IsUnreserved(c) || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::optional<std::string> PathFromFileUri(const std::string& uri) {
    std::string_view rest(uri);
    if (!StartsWithNoCase(rest, "file:")) {
        return std::nullopt;
    }
    // Drops the five bytes of "file:", whatever their letter case was.
    rest.remove_prefix(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // Only this machine's files are local paths.
        if (!host.empty() && support::AsciiLower(host) != "localhost") {
            return std::nullopt;
        }
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(slash);
    }
    // Covers the "file:/a/b" form and refuses a relative one such as "file:a".
    if (!rest.starts_with('/')) {
        return std::nullopt;
    }
    // The query and fragment are cut before decoding, so an escaped '#' or '?' in a name stays
    // part of the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits after '%'; anything else, "%zz" or a '%' near the end, is
        // copied literally.
        if (rest[i] == '%' && i + 2 < rest.size() && support::HexDigitValue(rest[i + 1]) >= 0 &&
            support::HexDigitValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(support::HexDigitValue(rest[i + 1]) * 16 +
                                      support::HexDigitValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A decoded "%00" would end the name early in any C-string file call.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> WindowsSpelledFileUri(const std::string& uri) {
    const auto path = PathFromFileUri(uri);
    // UTF-8 paths need no respelling, and non-file URIs give nothing.
    if (!path || support::IsValidUtf8(*path)) {
        return std::nullopt;
    }
    std::string respelled;
    std::size_t begin = 0;
    // Splits on every '/', so "/a/b" gives the parts "", "a" and "b". The loop runs once past the
    // last slash to take the final name, which is empty when the path ends in '/'.
    while (begin <= path->size()) {
        const std::size_t end = std::min(path->find('/', begin), path->size());
        const std::string_view component = std::string_view(*path).substr(begin, end - begin);
        respelled +=
            support::IsValidUtf8(component) ? std::string(component) : support::Windows1252ToUtf8(component);
        if (end < path->size()) {
            respelled += '/';
        }
        begin = end + 1;
    }
    // Only the tail is taken from `uri` itself; everything before it is rebuilt from the respelled
    // path.
    const auto tail = uri.find_first_of("?#");
    return FileUriFromPath(respelled) + (tail == std::string::npos ? "" : uri.substr(tail));
}

bool IsSameDocumentJump(const std::string& currentUri, const std::string& targetUri) {
    const auto hash = targetUri.find('#');
    // A target without '#' always loads; with nothing shown yet, there is nothing to scroll.
    if (hash == std::string::npos || currentUri.empty()) {
        return false;
    }
    const std::string_view target(targetUri.data(), hash);
    const std::string_view current(currentUri.data(), std::min(currentUri.find('#'), currentUri.size()));
    return target == current;
}

} // namespace vellumark::browser_control
