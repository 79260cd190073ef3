#pragma once

#include <span>
#include <string>

namespace vellumark::support {

// Bytes a program must not carry in plain form (it searches files for them) are kept masked and
// unmasked only when used. `mask` is read through a volatile so that no optimiser can fold the
// plain bytes back into the binary.
std::string UnmaskedBytes(std::span<const unsigned char> masked, const volatile unsigned char& mask);

} // namespace vellumark::support
