#pragma once

// The stored forms every book already made depends on, as fixed bytes written down once from the
// viewer of the day: a changed key, marker or line rule fails the tests that use these instead of
// making existing books unreadable. Never regenerate them from the code; a change here is a change
// of the book format.

#include <string>

namespace vellumark::testing::stored {

// Printable text touching every position of the key twice, and its scrambled form.
inline const std::string EveryKeyPositionText =
    " '.5<CJQX_fmt{#*18?FMT[bipw~&-4;BIPW^elsz\")07>ELSZahov}%,3:AHOV]dkry!(/6=DKR";
inline const std::string EveryKeyPositionScrambled =
    "\xfa\xf3\xed\xe7\xe1\xd7\xd0\xcc\xc5\xbf\xb5\xaf\xa7\xa1\xfa\xf4\xe9\xe2\xdb\xd4\xd1\xc8\xbf\xb9"
    "\xb1\xab\xa7\x9e\xf5\xef\xe7\xe1\xdc\xd2\xcc\xc3\xbc\xb8\xae\xa7\xa1\xfa\xf4\xea\xe3\xdf\xd8\xd2"
    "\xc8\xc2\xba\xb4\xae\xa8\x9d\xf5\xee\xe7\xe4\xdb\xd2\xcc\xc4\xbe\xba\xb1\xa9\xa3\xfa\xf4\xef\xe5"
    "\xdf\xd6\xcf\xcb";

// A [Security] Password as a book stores it.
inline const std::string ViewerPassword = "Open Sesame";
inline const std::string ViewerPasswordScrambled = "\xcb\xaa\xb6\xae\xfd\xc7\xb5\xaa\xbc\xb1\xb6";

// The program's default [Security] Password: "no password" for every book made without one.
inline const std::string DefaultViewerPasswordScrambled = "\xd8\xa8\xb2\xae\xae\xae\xb9";

// The first stored piece of the about text.
inline const std::string AboutFirstLine = "Vellumark";
inline const std::string AboutFirstLineScrambled = "\xc4\xb5\xaf\xb0\xa8\xad\xb9\xab\xb2";

// A page with each kind of line end: CR LF, CR alone (a line end), LF alone (not one: it stays in
// its line and is scrambled with it), an empty line, and a last line without an end; its stored
// form, and the text the viewer shows for it.
inline const std::string PlainPage = "<html>\r\n<p>secret words</p>\n<p>second\rthird</p>\r\n\r\n</html>";
inline const std::string EncryptedPage = "THIS FILE IS {~ENCRYPTED~}\r\n"
                                         "\xde\xb2\xa7\xaf\xb1\xdc\r\n"
                                         "\xde\xaa\xdd\xa9\xb8\xb7\xa8\xb8\xa9\xfe\xa4\xad\xa9\xb8\xaa\xe2"
                                         "\xeb\xaa\xdc\x10\xe2\xac\xdc\xa8\xb5\xb8\xaf"
                                         "\xae\xb7\r\n"
                                         "\xa6\xb2\xb2\xaa\xb9\xde\xeb\xad\xdf\r\n"
                                         "\r\n"
                                         "\xde\xeb\xb3\xa8\xb0\xae\xdc\r\n";
inline const std::string ShownPage =
    "<html>\r\n<p>secret words</p>\n<p>second\r\nthird</p>\r\n\r\n</html>\r\n";

// What the book tool stores for PlainPage: it gives every line of a page it encrypts a CR LF end
// first (an LF alone would join two lines for the viewer), so its LF becomes a line end too.
inline const std::string EncryptedPageAsBuilt = "THIS FILE IS {~ENCRYPTED~}\r\n"
                                                "\xde\xb2\xa7\xaf\xb1\xdc\r\n"
                                                "\xde\xaa\xdd\xa9\xb8\xb7\xa8\xb8\xa9\xfe\xa4\xad"
                                                "\xa9\xb8\xaa\xe2\xeb\xaa\xdc\r\n"
                                                "\xde\xaa\xdd\xa9\xb8\xb7\xab\xaf\xb9\r\n"
                                                "\xa6\xb2\xb2\xaa\xb9\xde\xeb\xad\xdf\r\n"
                                                "\r\n"
                                                "\xde\xeb\xb3\xa8\xb0\xae\xdc\r\n";

} // namespace vellumark::testing::stored
