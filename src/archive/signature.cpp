#include "archive/extract.h"

#include <array>

namespace vellumark::archive {
namespace {

// The locator takes the first copy of the signature in the viewer's executable as the start of
// the book, so the program must not carry one of its own. The bytes are kept masked, and the mask
// is read through a volatile so that no optimiser can fold the plain bytes back into the binary.
constexpr std::array<unsigned char, 10> kMaskedSignature = {0xf5, 0xee, 0xa6, 0xa1, 0xb1,
                                                            0xa5, 0xa7, 0xa5, 0xad, 0xa5};
const volatile unsigned char kSignatureMask = 0xA5;

} // namespace

std::string ArchiveSignature() {
    std::string signature(kMaskedSignature.size(), '\0');
    for (std::size_t i = 0; i < kMaskedSignature.size(); ++i) {
        signature[i] = static_cast<char>(kMaskedSignature[i] ^ kSignatureMask);
    }
    return signature;
}

} // namespace vellumark::archive
