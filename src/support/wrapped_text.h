#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vellumark::support {

// How wide a piece of text is drawn, in the unit of the width asked for (pixels on screen).
using TextWidth = std::function<int(std::string_view)>;

// `text` (UTF-8, lines ended by '\n') with a line break wherever a line would be wider than
// `maxWidth`: at a space where there is one, and inside a word only when the word alone is wider
// (after its last '/' or '\' that fits, so a long path breaks between its folders). The text's own
// line breaks stay, a space at a break is dropped, and a character is never split.
std::string WrapText(std::string_view text, int maxWidth, const TextWidth& width);

} // namespace vellumark::support
