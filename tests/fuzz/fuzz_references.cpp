// Feeds page and style-sheet text to the reference finder and resolves every reference it finds.
// Besides the sanitizers' checks: a resolved path is never empty and holds no empty, "." or ".."
// component, no '/' inside a component and no zero byte, so a link made from it stays below the
// book's root.
#include "references/reference_scan.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> folder = {"book", "Sub"};
    for (const bool styleSheetOnly : {false, true}) {
        for (const auto& reference : vellumark::references::FindReferences(text, styleSheetOnly)) {
            const auto path = vellumark::references::ResolveReference(folder, reference.text);
            if (!path) {
                continue;
            }
            if (path->empty()) {
                std::abort();
            }
            for (const auto& component : *path) {
                if (component.empty() || component == "." || component == ".." ||
                    component.find('/') != std::string::npos || component.find('\0') != std::string::npos) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
