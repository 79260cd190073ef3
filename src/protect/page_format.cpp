#include "protect/page_format.h"

#include "protect/scrambler.h"
#include "support/text_helpers.h"
#include "support/text_lines.h"

#include <stdexcept>

namespace vellumark::protect {

std::string EncryptPageBytes(std::string_view plainPageBytes) {
    std::string out;
    support::AppendTextLine(out, EncryptedPageMarker);
    const auto lines = support::SplitPageLines(plainPageBytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string stored = ScrambleValue(lines[i]);
        // The format has no escapes: a scrambled carriage return would split the line when read
        // back, and byte 26 would end the page there.
        if (stored.find_first_of(std::string_view("\r\x1a", 2)) != std::string::npos) {
            throw std::invalid_argument("line " + std::to_string(i + 1) +
                                        " holds control characters that an encrypted page cannot store");
        }
        support::AppendTextLine(out, stored);
    }
    return out;
}

} // namespace vellumark::protect
