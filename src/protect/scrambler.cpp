#include "protect/scrambler.h"

namespace vellumark::protect {

namespace {

// Every byte lies between 'l' and '~' (quarters 27 to 31). With such quarters no tab, line feed,
// printable or high byte (UTF-8 and the 8-bit code pages alike) ever scrambles to a carriage return
// or byte 26, so a scrambled line of an encrypted page always stays one line; only the control
// bytes 0-4 and 14-17 can. Changing the key makes every existing book unreadable.
constexpr std::string_view Key = "lost{onyx}rusty|moon~worms|trust~sunny";
static_assert(Key.size() == 38);

// `position`: where `input` starts within the whole value, so a value can be transformed in pieces.
void Transform(std::string_view input, std::size_t position, std::string& output) {
    output.resize(input.size());
    std::size_t k = position % Key.size();
    for (std::size_t j = 0; j < input.size(); ++j, k = k + 1 == Key.size() ? 0 : k + 1) {
        const unsigned quarter = static_cast<unsigned char>(Key[k]) / 4;
        const unsigned complement = 255u - static_cast<unsigned char>(input[j]);
        output[j] = static_cast<char>((complement + quarter) & 0xFFu);
    }
}

std::string Transform(std::string_view input) {
    std::string output;
    Transform(input, 0, output);
    return output;
}

} // namespace

std::string_view ScrambleKey() {
    return Key;
}

std::string ScrambleValue(std::string_view plain) {
    return Transform(plain);
}

std::string UnscrambleValue(std::string_view stored) {
    return Transform(stored);
}

void UnscrambleValuePiece(std::string_view storedPiece, std::size_t position, std::string& plain) {
    Transform(storedPiece, position, plain);
}

std::string DefaultViewerPassword() {
    return ScrambleValue(NoViewerPassword);
}

} // namespace vellumark::protect
