#pragma once

#include <string>

namespace vellumark::app {

// The open dialog's filter ("Caption|*.a;*.b|Caption|*.c") with every letter of its patterns
// written as a bracket of both cases ("*.htm" becomes "*.[hH][tT][mM]"), so that the file
// chooser, which matches names case-sensitively, also offers INDEX.HTM or Notes.Txt. Captions
// are kept as they are.
std::string AnyLetterCaseFilter(const std::string& filter);

} // namespace vellumark::app
