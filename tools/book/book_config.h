#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark::book {

// One "--set SECTION.KEY=VALUE".
struct ConfigSetting {
    std::string section;
    std::string key;
    std::string value;
};

// Splits "SECTION.KEY=VALUE" (section before the first '.', key up to the first '='). Raises
// UsageError for a malformed setting or one that cannot be written as one INI line.
ConfigSetting ParseConfigSetting(const std::string& text, const std::string& command);

// The configuration text with each setting applied in turn: a key present in its section (names
// compared without regard to ASCII case and surrounding blanks, first match) has its line replaced;
// a missing key is added after the last line of its section; a missing section is added at the end.
// Everything else stays byte for byte, and new lines use the text's own line ending. A value whose
// blanks or quotes the viewer's reader would strip is written in double quotes.
std::string ApplyConfigSettings(std::string_view text, const std::vector<ConfigSetting>& settings);

// Every key line of a configuration text under a section, in file order, with its value as the
// viewer's reader returns it (blanks and one pair of enclosing quotes removed). Lines outside any
// section and comment lines are left out, as the reader leaves them.
std::vector<ConfigSetting> ListConfigKeys(std::string_view text);

} // namespace vellumark::book
