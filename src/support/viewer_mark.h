#pragma once

#include <string>

// Every viewer program carries this text once, so that the book tool can tell a viewer from any
// other program before it appends a book to it. A viewer places it with VELLUMARK_PLACE_VIEWER_MARK
// in one of its own source files.
#define VELLUMARK_VIEWER_MARK_TEXT "\x01Vellumark viewer: a book may be appended to this program\x01"

#define VELLUMARK_PLACE_VIEWER_MARK                                                                          \
    extern const char VellumarkViewerMark[];                                                                 \
    [[gnu::used]] const char VellumarkViewerMark[] = VELLUMARK_VIEWER_MARK_TEXT

namespace vellumark::support {

// The mark's bytes, assembled at run time: the book tool looks for them in a viewer file and must
// not carry them itself, or it would take itself (or a copy of itself) for a viewer.
std::string ViewerMark();

} // namespace vellumark::support
