#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::book {

// How the viewer reads a key's value.
enum class ValueKind {
    Flag,     // "1" or "0", compared exactly
    Size,     // a whole number: decimal with an optional sign, "$" or "0x" and hexadecimal digits
    Text,     // any text (captions, the first page)
    Picture,  // a file name, looked for at the book's root
    Password, // the viewer password in its scrambled form
};

struct ConfigKey {
    const char* section;
    const char* key;
    ValueKind kind;
};

// Every key the viewer reads from KESTRA.CFG.
const std::vector<ConfigKey>& KnownConfigKeys();

// The known key of that name (section and key compared without regard to ASCII case), or null.
const ConfigKey* FindConfigKey(std::string_view section, std::string_view key);

// Why "SECTION.KEY" is not a key the viewer reads, naming the nearest known key; nothing when it is
// one.
std::optional<std::string> UnknownKeyProblem(std::string_view section, std::string_view key);

// Why `value` (as the viewer's reader returns it: trimmed, unquoted) is not of the key's kind;
// nothing when it is.
std::optional<std::string> ValueProblem(const ConfigKey& key, std::string_view value);

} // namespace vellumark::book
