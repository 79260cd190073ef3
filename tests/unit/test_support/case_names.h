#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace vellumark::testing {

// A table case's title as a test name gtest accepts: letters and digits kept, anything else '_'.
// Table cases also print as their title (a PrintTo beside each case type), or gtest lists every
// case with a dump of its bytes.
inline std::string TestNameOf(std::string_view title) {
    std::string name;
    for (const char c : title) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

} // namespace vellumark::testing
