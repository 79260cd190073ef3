/*
 * Parses profile text once into a map of lower-cased section names to lower-cased keys and raw
 * values, then answers every lookup from that map. The path constructor and FromText both feed
 * Parse, the former with empty text when the file cannot be read. ReadString trims, unquotes and
 * caps a stored value. ReadInteger builds on ReadString and rewrites a "0x" prefix as "$", so
 * ParseProfileInteger handles only one hexadecimal form.
 */
#include "support/profile_reader.h"

#include "support/files.h"
#include "support/io_error.h"
#include "support/text_helpers.h"

namespace vellumark::support {
namespace {

// Only spaces and tabs count as blanks; an all-blank text gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A missing or unreadable file reads as empty, so that every value takes its default.
std::string ReadWholeFile(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const IoError&) {
        return {};
    }
}

} // namespace

ProfileReader::ProfileReader(const std::string& path) {
    Parse(ReadWholeFile(path));
}

ProfileReader ProfileReader::FromText(std::string_view text) {
    ProfileReader reader;
    reader.Parse(text);
    return reader;
}

void ProfileReader::Parse(std::string_view text) {
    // Notepad starts the files it saves as UTF-8 with a byte-order mark; it is not part of the
    // first line, which may open a section.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::map<std::string, std::string>* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at either '\r' or '\n', so "\r\n" leaves an empty line between the two,
        // which is then skipped as blank.
        auto end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line = TrimBlanks(text.substr(pos, end - pos));
        pos = end + 1;

        if (line.empty() || line.front() == ';') {
            continue;
        }
        // The name runs to the first ']', or to the line's end when there is none; text after ']'
        // is ignored, so "[ Main ]x" opens "main".
        if (line.front() == '[') {
            const auto close = line.find(']');
            const std::string name = AsciiLower(
                TrimBlanks(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            // A section that appears twice keeps the keys of its first appearance first.
            current = &sections_[name];
            continue;
        }
        const auto equals = line.find('=');
        // Lines before any section, and lines without '=', are dropped.
        if (current == nullptr || equals == std::string_view::npos) {
            continue;
        }
        const std::string key = AsciiLower(TrimBlanks(line.substr(0, equals)));
        if (key.empty()) {
            continue;
        }
        // try_emplace keeps a duplicate key's first value; the value is stored untrimmed, and
        // trimming waits for ReadString.
        current->try_emplace(key, std::string(line.substr(equals + 1)));
    }
}

std::string ProfileReader::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    const auto s = sections_.find(AsciiLower(TrimBlanks(section)));
    if (s == sections_.end()) {
        return std::string(defaultValue);
    }
    const auto k = s->second.find(AsciiLower(TrimBlanks(key)));
    if (k == s->second.end()) {
        return std::string(defaultValue);
    }
    // Quotes go only as a matching pair around at least two bytes: "'abc'" gives abc, while a lone
    // quote stays as it is.
    std::string_view value = TrimBlanks(k->second);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // A UTF-8 value cut inside a character would no longer be UTF-8, and be read as Windows-1252.
    return LeftTextAtCharBoundary(value, MaxValueLength);
}

std::int32_t ProfileReader::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t defaultValue) const {
    std::string text = ReadString(section, key, "");
    // "0x1F" becomes "$1F"; a bare "0x" has only two characters, stays unchanged and fails to
    // parse, so the default is returned.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = "$" + text.substr(2);
    }
    std::int32_t value = 0;
    return ParseProfileInteger(text, value) ? value : defaultValue;
}

bool ParseProfileInteger(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    // Only spaces are skipped here, because ReadString has already trimmed tabs.
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    // A sign or "$" with no digits after it is not a number.
    if (i == text.size()) {
        return false;
    }
    // One more than the largest magnitude: the most negative value.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        // A letter in decimal text, or any non-digit, rejects the whole text.
        if (digit < 0 || digit >= base) {
            return false;
        }
        magnitude = magnitude * base + digit;
        // Stopping once past 2^31 keeps the product within int64: "2147483648" survives this loop
        // but fails below, while "-2147483648" is accepted.
        if (magnitude > limit) {
            return false;
        }
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > limit - 1) {
        return false;
    }
    value = static_cast<std::int32_t>(result);
    return true;
}

} // namespace vellumark::support
