#pragma once

#include <string>
#include <string_view>

namespace vellumark::protect {

// The key shared by the viewer and the book tool: 38 printable ASCII bytes. A value scrambled with
// one key cannot be read with another, so it must never change once books exist.
std::string_view ScrambleKey();

// One reversible byte-by-byte transform: output byte j is the complement of input byte j plus a
// quarter of key byte (j mod 38). It is its own inverse; the two names only tell the direction.
// The key restarts with every call. Printable ASCII always scrambles to bytes 137..254.
std::string ScrambleValue(std::string_view plain);
std::string UnscrambleValue(std::string_view stored);
// The same for a piece of a longer value that starts at byte `position` of it, so a value of any
// length can be read in pieces; `plain` receives the result (its storage is reused).
void UnscrambleValuePiece(std::string_view storedPiece, std::size_t position, std::string& plain);

// The plain value of the [Security] Password that means "this book has no viewer password".
inline constexpr std::string_view NoViewerPassword = "Brinola";

// The program's own default for [Security] Password: NoViewerPassword in scrambled form, so a book
// whose configuration lacks the key opens without a password.
std::string DefaultViewerPassword();

} // namespace vellumark::protect
