#pragma once

#include "ui/message_box.h"

#include <cstddef>
#include <string>

namespace vellumark::protect {

// The size of the one copy buffer; a file of this size is copied in one block.
inline constexpr std::size_t CopyBufferSize = 8192;

// Copies the source file's bytes to the destination, creating or replacing it. Every problem is
// reported to the reader in a message box and ends the copy: a missing source ("File not Found"),
// a source that cannot be opened (Abort/Retry, retried for as long as the reader asks), a
// destination that cannot be created ("Error Opening "), a failed read or write ("I/O Error").
// With askBeforeReplace, an existing destination is replaced only when the reader does not say No.
// A source that is not a regular file (a FIFO, a device) cannot be opened, so a copy never hangs.
// Returns true when the whole file was copied, so callers can skip work that needs the copy.
bool CopyFileWithPrompts(const std::string& source, const std::string& destination, bool askBeforeReplace,
                         ui::MessageBoxService& boxes);

} // namespace vellumark::protect
