/*
 * Classifies an address by its scheme alone, the text before the first colon. Unless that text is
 * a well-formed scheme outside the fixed list of schemes the view handles, the address stays with
 * the viewer; "mailto:x" goes to the desktop.
 */
#include "browser_control/link_destination.h"

#include "support/text_helpers.h"

#include <array>
#include <string_view>

namespace vellumark::browser_control {
namespace {

// Compared against the lowered scheme, so each entry must be lowercase.
constexpr std::array<std::string_view, 7> kViewerSchemes{"file", "http", "https",     "about",
                                                         "data", "blob", "javascript"};

// ASCII only, whatever the locale says.
bool IsSchemeCharacter(char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        return true;
    }
    return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

} // namespace

LinkDestination DestinationOf(const std::string& uri) {
    const auto colon = uri.find(':');
    // No colon, or one at the start such as ":x", leaves no scheme to judge.
    if (colon == std::string::npos || colon == 0) {
        return LinkDestination::Viewer;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        // A digit first, as in "1a:x", makes the scheme malformed.
        if (!IsSchemeCharacter(uri[i], i == 0)) {
            return LinkDestination::Viewer;
        }
    }
    const std::string scheme = support::AsciiLower(uri.substr(0, colon));
    for (const auto viewerScheme : kViewerSchemes) {
        if (scheme == viewerScheme) {
            return LinkDestination::Viewer;
        }
    }
    return LinkDestination::Desktop;
}

} // namespace vellumark::browser_control
