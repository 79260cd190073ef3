/*
 * Small helpers for folder paths and for telling page addresses from others.
 */
#include "support/paths.h"

#include "support/text_helpers.h"

namespace vellumark::support {

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool IsPageAddress(std::string_view address) {
    const std::string lower = AsciiLower(address);
    // A plain substring test, so "a.txt.bak" counts as well.
    return lower.find(".htm") != std::string::npos || lower.find(".txt") != std::string::npos;
}

} // namespace vellumark::support
