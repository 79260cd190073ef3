#include "app/about_text.h"

#include "protect/scrambler.h"

#include <array>
#include <string_view>

namespace vellumark::app {
namespace {

// The lines of the about box in their stored (scrambled) form, so that the program file shows no
// plain text of them. Lengths are given because a scrambled line may hold any byte.
constexpr std::array StoredAboutLines = {
#include "app/about_text_data.inc"
};

} // namespace

std::string AboutText() {
    std::string text;
    for (const auto& line : StoredAboutLines) {
        if (!text.empty()) {
            text += '\r';
        }
        text += protect::UnscrambleValue(line);
    }
    return text;
}

} // namespace vellumark::app
