#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vellumark::support {

// Reads values from a profile (INI) file: "[Section]" lines open sections, "Key=Value" lines give
// values. The file is read once, when the reader is made; a missing or unreadable file reads as
// empty, so every value takes its default.
//
// Reading contract, kept to the letter because books rely on it:
// - Section and key names match without regard to ASCII case; the first of duplicates counts.
// - A key present with nothing after "=" gives empty text, not the default.
// - Blanks (spaces and tabs) around the value are removed; a value enclosed in a matching pair of
//   single or double quotation marks loses them. At most 1023 bytes are returned (a UTF-8 value
//   is never cut inside a character).
// - Integers: a text of more than 2 characters starting "0x" or "0X" is hexadecimal; otherwise
//   optional leading blanks, an optional sign, then decimal digits or "$" and hexadecimal digits.
//   Anything else, or a value outside the signed 32-bit range, gives the default.
class ProfileReader {
public:
    explicit ProfileReader(const std::string& path);
    // A reader of `text` as if it were the file's content (the book tool checks a configuration
    // before it is written).
    static ProfileReader FromText(std::string_view text);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

    // The longest value ReadString returns.
    static constexpr std::size_t MaxValueLength = 1023;

private:
    ProfileReader() = default;
    void Parse(std::string_view text);

    // Lower-cased section name -> lower-cased key name -> raw value as it stood after "=".
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

// The whole-number reading of ReadInteger, on its own: the value, or nothing when the text is not
// a number in the signed 32-bit range.
bool ParseProfileInteger(std::string_view text, std::int32_t& value);

} // namespace vellumark::support
