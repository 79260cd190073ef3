#include "archive/extract.h"
#include "support/masked_bytes.h"

#include <array>

namespace vellumark::archive {
namespace {

// The locator takes the first copy of the signature in the viewer's executable as the start of
// the book, so the program must not carry one of its own: the bytes are kept masked.
constexpr std::array<unsigned char, 10> kMaskedSignature = {0xf5, 0xee, 0xa6, 0xa1, 0xb1,
                                                            0xa5, 0xa7, 0xa5, 0xad, 0xa5};
const volatile unsigned char kSignatureMask = 0xA5;

} // namespace

std::string ArchiveSignature() {
    return support::UnmaskedBytes(kMaskedSignature, kSignatureMask);
}

} // namespace vellumark::archive
