#pragma once

#include "support/unique_fd.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vellumark::support {

// The files the viewer keeps outside its private folder (what it remembers for the reader, the
// remembered-password store, the lock and socket where viewers meet) live in folders of the
// reader's own, where nobody else can plant anything. Something planted there all the same (by an
// earlier mistake, a restored backup or a program gone wrong) must never hang the viewer or lead
// it elsewhere: a FIFO would keep an open waiting for ever, a link would read or replace a file of
// someone else's choosing.
//
// So such a file counts only when it is a regular file owned by the reader, looked at without
// following a link and opened without waiting; anything else at its name counts as absent.

// What stands at a name where a file of the reader's own is expected.
struct OwnFileCheck {
    // Open for reading when the file is usable; invalid otherwise.
    UniqueFd fd;
    // Why something found at the name is not used ("a FIFO", "a symbolic link", ...); empty when
    // the file is usable or nothing is there.
    std::string refusal;
};

// Opens `path` for reading when it is a regular file owned by this user and no larger than
// `maxSize` bytes, without following a link at the name and without waiting on a FIFO or device.
OwnFileCheck OpenOwnFile(const std::string& path, std::size_t maxSize);

// The whole content of `path` when OpenOwnFile accepts it and it can be read; nothing otherwise.
// When something unusable stands at the name, `refusal` (when given) says why.
std::optional<std::string> ReadOwnFile(const std::string& path, std::size_t maxSize,
                                       std::string* refusal = nullptr);

// Removes whatever stands at `path` (a file, a link, a FIFO, a folder with all in it, never
// following a link), so that a file of the user's own can be made there. Only for names inside a
// folder of the user's own, where anything found is the user's to remove. True when nothing is
// there afterwards.
bool RemovePlanted(const std::string& path);

// Tells the reader on standard error that a file was ignored, and why. Callers say it once for
// each file, not at every use.
void WarnIgnoredFile(const std::string& path, const std::string& refusal);

} // namespace vellumark::support
