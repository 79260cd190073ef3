/*
 * Counts every history address as a reader's page except an empty one and about:blank.
 */
#include "browser_control/history_target.h"

namespace vellumark::browser_control {

bool IsHistoryPage(const std::string& uri) {
    return !uri.empty() && uri != "about:blank";
}

} // namespace vellumark::browser_control
