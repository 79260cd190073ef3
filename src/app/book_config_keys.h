#pragma once

#include <string>
#include <vector>

namespace vellumark::app {

// How the viewer reads a key's value.
enum class ValueKind {
    Flag,     // "1" or "0", compared exactly
    Size,     // a whole number: decimal with an optional sign, "$" or "0x" and hexadecimal digits
    Text,     // any text (captions, the first page)
    Picture,  // a file name, looked for at the book's root
    Password, // the viewer password in its scrambled form
};

struct ConfigKey {
    std::string section;
    std::string key;
    ValueKind kind;
    // false: a key books carry that changes nothing (the toolbar has no Print button, the menu is
    // always there).
    bool hasEffect = true;
};

// Every key of KESTRA.CFG, in the order the viewer reads them by section; the keys that name
// commands come from the command table.
const std::vector<ConfigKey>& BookConfigKeys();

} // namespace vellumark::app
