/*
 * Reads and edits INI-style configuration text while keeping every untouched byte.
 * ParseConfigSetting splits one --set argument into section, key and value. ApplyConfigSettings
 * splits the text into lines with their endings and runs Apply once per setting in the given
 * order, so a later setting for the same key overwrites an earlier one; then it joins the lines
 * back. ListConfigKeys reads keys back with the value stripping of the viewer's reader, for
 * checking.
 */
#include "book_config.h"

#include "support/text_helpers.h"
#include "support/text_lines.h"
#include "tool_error.h"

namespace vellumark::book {

namespace {

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Names compare after trimming blanks and lowering ASCII letters, so " Html " and "HTML" both
// become "html".
std::string Normal(std::string_view name) {
    return support::AsciiLower(support::TrimSpaces(name));
}

// The reader trims blanks around a value and drops one matching pair of enclosing quotes, so such a
// value only survives inside quotes of its own.
std::string ValueForLine(const std::string& value) {
    if (value.empty()) {
        return value;
    }
    // For example, a value " a" is written inside double quotes so the blank survives; a value 'x'
    // already in single quotes gets double quotes too, so the reader strips only those and returns
    // 'x'; abc or a lone quote character stays bare.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool blankAtEdge = blank(value.front()) || blank(value.back());
    const char first = value.front();
    const bool quotedAlready = value.size() >= 2 && (first == '"' || first == '\'') && value.back() == first;
    return blankAtEdge || quotedAlready ? "\"" + value + "\"" : value;
}

using Line = support::TextLine;

// The section a header line opens, or false when the line is no header.
bool SectionOf(const std::string& line, std::string& section) {
    // Text after the first ']' is ignored, so "[HTML] ; note" opens "html"; "[]" gives an empty
    // name, and "[HTML" without ']' is no header.
    const std::string trimmed = support::TrimSpaces(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return false;
    }
    const auto close = trimmed.find(']');
    if (close == std::string::npos) {
        return false;
    }
    section = Normal(std::string_view(trimmed).substr(1, close - 1));
    return true;
}

bool IsKeyLine(const std::string& line, const std::string& key) {
    // The key is everything before the first '=' of the untrimmed line, so "  Title = x" has the
    // key "title" once normalised.
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    const std::string trimmed = support::TrimSpaces(line);
    if (!trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#')) {
        return false;
    }
    return Normal(std::string_view(line).substr(0, equals)) == key;
}

void Apply(std::vector<Line>& lines, const ConfigSetting& setting, const std::string& newline) {
    const std::string wantedSection = Normal(setting.section);
    const std::string wantedKey = Normal(setting.key);
    const std::string keyLine = setting.key + "=" + ValueForLine(setting.value);

    long sectionStart = -1;
    long lastContent = -1; // last non-blank line of the section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string section;
        if (SectionOf(lines[i].text, section)) {
            // Any header met once the wanted section has started ends the search, so a later
            // section of the same name is never edited.
            if (sectionStart >= 0) {
                break; // only the first section of that name counts, as for the viewer's reader
            }
            if (section == wantedSection) {
                sectionStart = static_cast<long>(i);
                lastContent = sectionStart;
            }
            continue;
        }
        if (sectionStart < 0) {
            continue;
        }
        if (IsKeyLine(lines[i].text, wantedKey)) {
            // The key keeps the spelling the author gave it; only the value changes.
            const std::string& text = lines[i].text;
            // Blanks around the key and the '=' are dropped: "  Title = Old" becomes "Title=New".
            // The line keeps its ending, since only its text changes.
            lines[i].text = support::TrimSpaces(std::string_view(text).substr(0, text.find('='))) + "=" +
                            ValueForLine(setting.value);
            return;
        }
        // Blank lines are not counted. For "[A]", "x=1", "", "[B]", lastContent stays 1 and a new
        // key goes in at index 2, before the blank line that parts the sections.
        if (!support::TrimSpaces(lines[i].text).empty()) {
            lastContent = static_cast<long>(i);
        }
    }

    // Without an ending on the old last line, a line added after it would be glued onto it.
    if (!lines.empty() && lines.back().ending.empty()) {
        lines.back().ending = newline;
    }
    if (sectionStart >= 0) {
        lines.insert(lines.begin() + lastContent + 1, Line{keyLine, newline});
        return;
    }
    // A blank line parts a new section from earlier content, unless the text is empty or already
    // ends in a blank line.
    if (!lines.empty() && !support::TrimSpaces(lines.back().text).empty()) {
        lines.push_back({"", newline});
    }
    lines.push_back({"[" + setting.section + "]", newline});
    lines.push_back({keyLine, newline});
}

} // namespace

// The section ends at the first '.', which must come before the first '='. "HTML.First=a.b.html"
// gives HTML, First and a.b.html, while "First=a.html" is refused. Section and key are trimmed;
// the value is kept as typed.
ConfigSetting ParseConfigSetting(const std::string& text, const std::string& command) {
    const auto equals = text.find('=');
    const auto dot = text.find('.');
    if (equals == std::string::npos || dot == std::string::npos || dot > equals) {
        throw UsageError("--set wants SECTION.KEY=VALUE, not '" + text + "'", command);
    }
    ConfigSetting setting{support::TrimSpaces(std::string_view(text).substr(0, dot)),
                          support::TrimSpaces(std::string_view(text).substr(dot + 1, equals - dot - 1)),
                          text.substr(equals + 1)};
    if (setting.section.empty() || setting.key.empty()) {
        throw UsageError("--set wants SECTION.KEY=VALUE, not '" + text + "'", command);
    }
    // A ']' in the section would end its header early when read back, and a line break would split
    // the setting over two lines.
    if (setting.section.find_first_of("[]") != std::string::npos || HasLineBreak(setting.section) ||
        HasLineBreak(setting.key) || HasLineBreak(setting.value)) {
        throw UsageError("--set '" + text + "' cannot be written as one configuration line", command);
    }
    return setting;
}

std::vector<ConfigSetting> ListConfigKeys(std::string_view text) {
    std::vector<ConfigSetting> keys;
    bool inSection = false;
    std::string sectionName;
    for (const auto& line : support::SplitLinesKeepingEnds(text)) {
        const std::string trimmed = support::TrimSpaces(line.text);
        if (trimmed.empty() || trimmed.front() == ';') {
            continue;
        }
        if (trimmed.front() == '[') {
            const auto close = trimmed.find(']');
            sectionName = support::TrimSpaces(std::string_view(trimmed).substr(
                1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = true;
            continue;
        }
        const auto equals = trimmed.find('=');
        // Key lines before the first header, and lines with no '=', are left out; duplicate keys
        // are all listed.
        if (!inSection || equals == std::string::npos) {
            continue;
        }
        const std::string key = support::TrimSpaces(std::string_view(trimmed).substr(0, equals));
        if (key.empty()) {
            continue;
        }
        std::string value = support::TrimSpaces(std::string_view(trimmed).substr(equals + 1));
        // Only a matching pair is removed: a value in double quotes on both sides loses them,
        // while 'x" keeps both quote characters.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        keys.push_back({sectionName, key, value});
    }
    return keys;
}

std::string ApplyConfigSettings(std::string_view text, const std::vector<ConfigSetting>& settings) {
    auto lines = support::SplitLinesKeepingEnds(text);
    // CR LF is used when no line has an ending, as for an empty text or a single unterminated
    // line. Otherwise the first ending found is reused for every added line.
    std::string newline = "\r\n";
    for (const auto& line : lines) {
        if (!line.ending.empty()) {
            newline = line.ending;
            break;
        }
    }
    for (const auto& setting : settings) {
        Apply(lines, setting, newline);
    }
    std::string result;
    result.reserve(text.size() + 64 * settings.size());
    for (const auto& line : lines) {
        result += line.text;
        result += line.ending;
    }
    return result;
}

} // namespace vellumark::book
