// Feeds stored pages to the page decryption. Besides the sanitizers' checks: the size of the pieces
// a page is read in never changes its displayable text nor the questions asked, and the answers
// (taken from the first input byte) are given in the same order.
#include "protect/page_decrypt.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vellumark::protect::DecryptPageBytes;
using vellumark::protect::PagePasswordCheck;

struct Asked {
    std::vector<std::string> questions;
    unsigned answers;
    PagePasswordCheck Check() {
        return [this](const std::string& password, const std::string& pageName) {
            questions.push_back(password + '\0' + pageName);
            return ((answers >> (questions.size() % 8)) & 1u) != 0;
        };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned answers = data[0];
    const std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
    Asked whole{{}, answers};
    const std::string expected = DecryptPageBytes(page, whole.Check(), page.size() + 1);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
        Asked pieces{{}, answers};
        if (DecryptPageBytes(page, pieces.Check(), piece) != expected ||
            pieces.questions != whole.questions) {
            std::abort();
        }
    }
    return 0;
}
