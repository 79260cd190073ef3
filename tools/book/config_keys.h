#pragma once

#include "app/book_config_keys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::book {

using ValueKind = app::ValueKind;
using ConfigKey = app::ConfigKey;

// Every key the viewer reads from KESTRA.CFG: the viewer's own list (app::BookConfigKeys).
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
