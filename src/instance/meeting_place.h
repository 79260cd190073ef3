#pragma once

#include <string>

namespace vellumark::instance {

// Where the viewers of one book find each other in the runtime folder: the lock the first of them
// holds and the socket it listens on. Each book has its own pair, so viewers of different books
// never meet and each opens its own window; a second start of the same book meets the one that
// runs it.
struct MeetingPlace {
    std::string lock;
    std::string socket;
};

// "lock-ID" and "socket-ID" in runtimeFolder for the book whose identity is ID (lower-case hex,
// as the kept zoom names the book). A viewer that cannot tell its own book (empty identity) meets
// the others like it at "lock" and "socket". Anything else as identity could name a file outside
// the folder or collide with another book's names: std::invalid_argument.
MeetingPlace BookMeetingPlace(const std::string& runtimeFolder, const std::string& bookIdentity);

} // namespace vellumark::instance
