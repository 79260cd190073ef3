#include "instance/meeting_place.h"

#include <algorithm>
#include <stdexcept>

namespace vellumark::instance {
namespace {

// Room for any hash a book identity is made from, far below a socket path's limit.
constexpr std::size_t kLongestIdentity = 64;

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

MeetingPlace BookMeetingPlace(const std::string& runtimeFolder, const std::string& bookIdentity) {
    if (bookIdentity.empty()) {
        return {runtimeFolder + "/lock", runtimeFolder + "/socket"};
    }
    if (bookIdentity.size() > kLongestIdentity ||
        !std::all_of(bookIdentity.begin(), bookIdentity.end(), IsLowerHex)) {
        throw std::invalid_argument("The book identity \"" + bookIdentity +
                                    "\" cannot name a meeting place in " + runtimeFolder + ".");
    }
    return {runtimeFolder + "/lock-" + bookIdentity, runtimeFolder + "/socket-" + bookIdentity};
}

} // namespace vellumark::instance
