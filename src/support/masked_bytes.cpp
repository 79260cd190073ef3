/*
 * Unmasks bytes by XORing each one with a single mask byte.
 */
#include "support/masked_bytes.h"

namespace vellumark::support {

std::string UnmaskedBytes(std::span<const unsigned char> masked, const volatile unsigned char& mask) {
    std::string plain(masked.size(), '\0');
    for (std::size_t i = 0; i < masked.size(); ++i) {
        // The volatile mask is read again on every pass.
        plain[i] = static_cast<char>(masked[i] ^ mask);
    }
    return plain;
}

} // namespace vellumark::support
