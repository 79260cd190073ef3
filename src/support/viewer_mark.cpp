#include "support/viewer_mark.h"

#include "support/masked_bytes.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vellumark::support {
namespace {

constexpr unsigned char MarkMask = 0x5A;

// The mark masked at compile time: the plain text is only read by the compiler, never emitted.
constexpr auto MaskedMark = [] {
    constexpr std::string_view plain = VELLUMARK_VIEWER_MARK_TEXT;
    std::array<unsigned char, plain.size()> masked{};
    for (std::size_t i = 0; i < plain.size(); ++i) {
        masked[i] = static_cast<unsigned char>(static_cast<unsigned char>(plain[i]) ^ MarkMask);
    }
    return masked;
}();

const volatile unsigned char RuntimeMask = MarkMask;

} // namespace

std::string ViewerMark() {
    return UnmaskedBytes(MaskedMark, RuntimeMask);
}

} // namespace vellumark::support
